#include "app/LimiteBanco.h"

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "db/CallWatch.h"
#include "platform/Processo.h"

namespace app {

std::chrono::seconds LimiteBanco(const char* valor, std::chrono::seconds padrao) {
    if (!valor || !*valor) return padrao;
    const std::string texto(valor);
    long long s = 0;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), s);
    if (r.ec != std::errc() || r.ptr != texto.data() + texto.size() || texto.front() == '-' || texto.front() == '+' ||
        s < 1 || s > 86400)
        return padrao;
    return std::chrono::seconds(s);
}

void AplicarLimiteBanco() {
    db::setCallLimit(LimiteBanco(std::getenv(kVariavelLimiteBanco), db::kDefaultCallLimit));
}

std::chrono::seconds LimiteProcedimentosCarga() {
    return LimiteBanco(std::getenv(kVariavelLimiteCarga), kLimiteCargaPadrao);
}

std::string LinhaEncerramentoForcado(std::chrono::seconds prazo, const std::string& esperas) {
    return "Encerramento forçado: o pedido de encerramento não foi atendido em " + std::to_string(prazo.count()) +
           " s; o Integrador esperava " + (esperas.empty() ? std::string("o fim da etapa em andamento") : esperas) +
           ".";
}

void IniciarPrazoEncerramento(std::function<void(const std::string&)> registrar, std::function<int()> codigo,
                              std::chrono::seconds prazo) {
    static std::once_flag uma;
    std::call_once(uma, [&] {
        db::shortenCallLimit(kLimiteBancoAoEncerrar);
        std::thread([registrar = std::move(registrar), codigo = std::move(codigo), prazo] {
            std::this_thread::sleep_for(prazo);
            // Still running: nothing that was marked lacks its document
            // (documents are named before their marks are committed), so
            // ending here loses nothing.
            try {
                registrar(LinhaEncerramentoForcado(prazo, db::blockedCalls()));
            } catch (...) {
            }
            platform::encerrarProcesso(codigo());
        }).detach();
    });
}

}  // namespace app
