/*
 * Runs the initial load as a command-line action and turns its outcome into an exit code.
 * ComandoCargaInicial first sets the refusal code, then counts run-log entries through an observer
 * and starts up through IniciarComRelatorio. Only after that does it hook an EcoStatus to screen
 * changes and run the load; it finishes by calling EncerrarAplicacao. EcoStatus filters the status
 * texts so that standard output gets one line per change, with progress lines held back.
 */
#include "startup/ComandoCargaInicial.h"

#include <cstdio>
#include <exception>

#include "app/ErroPadrao.h"
#include "startup/Inicio.h"
#include "app/TFPrincipal.h"
#include "errorreport/TratadorErros.h"
#include "initialload/CargaInicial.h"

namespace cargainicial {
namespace {

constexpr const char* kPrefixoProgresso = "Gerando arquivo ";

void escreverLinha(const std::string& linha) {
    std::fprintf(stdout, "%s\n", linha.c_str());
    std::fflush(stdout);
}

void avisar(app::TFPrincipal& p, const std::string& texto) {
    escreverLinha(texto);
    p.GravarLog(texto);
}

}  // namespace

EcoStatus::EcoStatus(std::function<void(const std::string&)> escrever, Relogio relogio)
    : escrever_(std::move(escrever)), relogio_(std::move(relogio)) {}

void EcoStatus::Observar(const std::string& status) {
    // The repeat check comes before the empty check, so an empty status still replaces ultimo_:
    // the sequence "A", "", "A" writes "A" twice.
    if (status == ultimo_) return;
    ultimo_ = status;
    if (status.empty()) return;
    // rfind at 0 is a starts-with test. A skipped progress text still became ultimo_, so it is
    // never written later unless another text comes between.
    if (status.rfind(kPrefixoProgresso, 0) == 0) {
        const auto agora = relogio_();
        // The first progress line is always written. If one is written at 0 s, one at 0.4 s is
        // skipped and one at 1.0 s is written.
        if (progressoEscrito_ && agora - ultimoProgresso_ < std::chrono::seconds(1)) return;
        progressoEscrito_ = true;
        ultimoProgresso_ = agora;
    }
    escrever_(status);
}

std::string TextoErrosRegistrados(int erros, const std::string& pastaLogs) {
    return "Atenção: a carga inicial foi executada, mas " + std::to_string(erros) +
           (erros == 1 ? " erro foi registrado" : " erros foram registrados") + " no log de execução (" + pastaLogs +
           ").";
}

void ComandoCargaInicial(app::TFPrincipal& p, const std::vector<std::string>& argumentos) {
    // Every end before the load's run (a gate of the start-up included) is a refusal.
    p.CodigoSaidaPadrao = kCodigoCargaRecusada;
    // Every run-log entry also on standard error; those that are not the
    // load's closing message are the errors it counts.
    p.DefinirSemJanela();
    int erros = 0;
    // Captures erros by reference and also serves antesDeEncerrar. Only the load's own closing
    // messages are not counted.
    p.log.DefinirObservador([&erros](const std::string& entrada) {
        if (entrada != kMensagemSucesso && entrada != kMensagemPendente) ++erros;
    });
    // Acts only on the executed exit code with at least one error: 3 errors give "3 erros foram
    // registrados".
    p.antesDeEncerrar = [&p, &erros](int codigo) {
        if (codigo != kCodigoCargaExecutada || erros == 0) return;
        const std::string texto = TextoErrosRegistrados(erros, p.log.PastaLogs());
        escreverLinha(texto);
        app::EscreverErroPadrao(texto);
    };
    if (!app::IniciarComRelatorio(p, argumentos)) {
        avisar(p, kLogSemInicializacao);
        p.EncerrarAplicacao(kCodigoCargaRecusada);
    }
    // From the cleared status line of a completed start-up on.
    EcoStatus eco(escreverLinha);
    // Reads tela.LStatus on every screen change; eco is a local that the hook refers to.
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
    // Any return from ExecutarCargaInicial, or a caught error, ends here with the refusal code.
    p.EncerrarAplicacao(kCodigoCargaRecusada);
}

}  // namespace cargainicial
