/*
 * Turns a ResultadoExecucao into the short text of a log line. TextoCodigoSaida formats an exit
 * code, and DescreverFim picks one case in a fixed order: failed start, then time limit, then
 * signal, then exit code.
 */
#include "platform/ExecutarComLimite.h"

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// The system's name of a signal ("Segmentation fault"); Windows ends
// programs by no signal, so this is only reached elsewhere.
std::string nomeDoSinal(int sinal) {
#ifdef _WIN32
    return "sinal " + std::to_string(sinal);
#else
    return ::strsignal(sinal);
#endif
}

}  // namespace

std::string TextoCodigoSaida(int codigo) {
#ifdef _WIN32
    // Example: codigo -1073741819 is 0xC0000005 as unsigned, so it shows as "0xC0000005".
    if (codigo < 0) {
        char texto[16];
        std::snprintf(texto, sizeof texto, "0x%08X", static_cast<unsigned>(codigo));
        return texto;
    }
#endif
    return std::to_string(codigo);
}

std::string DescreverFim(const ResultadoExecucao& r, std::chrono::milliseconds limite) {
    if (r.erroInicio) return std::string("não pôde ser iniciado: ") + std::strerror(r.erroInicio);
    // A limit that is not whole seconds is shown in ms: 1500 gives "1500 ms", while 60000 gives
    // "60 segundos".
    if (r.excedeuTempo && limite.count() % 1000 != 0)
        return "não terminou em " + std::to_string(limite.count()) + " ms";
    if (r.excedeuTempo) {
        const auto s = limite.count() / 1000;
        return "não terminou em " + std::to_string(s) + (s == 1 ? " segundo" : " segundos");
    }
    if (r.sinal) return "encerrado pelo sinal " + std::to_string(r.sinal) + " (" + nomeDoSinal(r.sinal) + ")";
    return "código de saída " + TextoCodigoSaida(r.codigo);
}

}  // namespace platform
