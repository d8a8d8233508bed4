/*
 * Runs the initial load from the command line. The default exit code is set to refusal, the
 * program starts up, every status-line change is echoed to standard output through EcoStatus, and
 * the load runs with its messages also sent to the run log. EcoStatus writes only changed status
 * lines, and writes progress lines at most once a second. Errors thrown by the load are reported,
 * then written to output and the run log.
 */
#include "initialload/ComandoCargaInicial.h"

#include <cstdio>
#include <exception>

#include "app/Inicio.h"
#include "app/TFPrincipal.h"
#include "errorreport/TratadorErros.h"
#include "initialload/CargaInicial.h"

namespace cargainicial {
namespace {

// Status lines that begin with this prefix are progress lines, and Observar throttles them.
constexpr const char* kPrefixoProgresso = "Gerando arquivo ";

// Flushes after each line, so a process that reads the output sees each status as it is written.
void escreverLinha(const std::string& linha) {
    std::fprintf(stdout, "%s\n", linha.c_str());
    std::fflush(stdout);
}

void avisar(app::TFPrincipal& p, const std::string& texto) {
    escreverLinha(texto);
    try {
        p.GravarLog(texto);
    } catch (const std::exception&) {
        // Standard output has it.
    }
}

}  // namespace

EcoStatus::EcoStatus(std::function<void(const std::string&)> escrever, Relogio relogio)
    : escrever_(std::move(escrever)), relogio_(std::move(relogio)) {}

// Example: "Gerando arquivo A" at 0 ms is written, "Gerando arquivo B" at 400 ms is dropped but
// still becomes ultimo_, and a later one at 1.2 s is written. An unchanged status is never
// repeated, and an empty one only resets the comparison.
void EcoStatus::Observar(const std::string& status) {
    if (status == ultimo_) return;
    ultimo_ = status;
    if (status.empty()) return;
    if (status.rfind(kPrefixoProgresso, 0) == 0) {
        const auto agora = relogio_();
        if (progressoEscrito_ && agora - ultimoProgresso_ < std::chrono::seconds(1)) return;
        progressoEscrito_ = true;
        ultimoProgresso_ = agora;
    }
    escrever_(status);
}

void ComandoCargaInicial(app::TFPrincipal& p, const std::vector<std::string>& argumentos) {
    // Every end before the load's run (a gate of the start-up included) is a refusal.
    p.CodigoSaidaPadrao = kCodigoCargaRecusada;
    if (!app::IniciarComRelatorio(p, argumentos)) {
        avisar(p, kLogSemInicializacao);
        p.EncerrarAplicacao(kCodigoCargaRecusada);
    }
    // From the cleared status line of a completed start-up on.
    EcoStatus eco(escreverLinha);
    // Each screen change passes the current status line to eco, which then decides whether to
    // write it.
    p.aoMudarTela = [&p, &eco] { eco.Observar(p.tela.LStatus); };
    try {
        OpcoesCarga opcoes;
        opcoes.mensagensNoLog = true;
        ExecutarCargaInicial(p, opcoes);
    } catch (const std::exception& e) {
        relatorioerro::TratarErroNaoTratado(std::current_exception());
        avisar(p, kPrefixoErroComando + std::string(e.what()));
    } catch (...) {
        relatorioerro::TratarErroNaoTratado(std::current_exception());
        avisar(p, kPrefixoErroComando + std::string("erro desconhecido."));
    }
    // Reached when the load returned before its run or threw. A load that ran ends the program
    // with code 0 inside ExecutarCargaInicial.
    p.EncerrarAplicacao(kCodigoCargaRecusada);
}

}  // namespace cargainicial
