/*
 * Runs the transmitter again and again until the queue folder is empty, and only the folder
 * decides success. Before each run it checks the folder, the shared transmissorEsgotado flag and
 * the stop request, in that order. An overrun sets that flag, so later calls start nothing.
 * LinhaFimTransmissor turns how a run ended, plus its last standard-error line, into a run-log
 * line.
 */
#include "transmit/EnviarArquivosFila.h"

#include "platform/ExecutarComLimite.h"
#include "transmit/ExecutarEAguardar.h"
#include "transmit/PastaVazia.h"

namespace transmissao {
namespace {

std::string linhaLimite(std::chrono::milliseconds limite) {
    std::string texto = kLogLimiteTransmissor;
    // The template must contain "%1"; only its first occurrence is replaced.
    texto.replace(texto.find("%1"), 2, TextoLimite(limite));
    return texto;
}

}  // namespace

std::string LinhaFimTransmissor(const platform::FimPrograma& fim, const std::string& ultimaLinhaErro) {
    // An unknown end, or exit code 0 without a signal, gives no line; exit code 3 gives the
    // exit-code message, then "3.".
    if (!fim.conhecido || (!fim.porSinal && fim.codigo == 0)) return "";
    std::string linha = fim.porSinal ? kLogTransmissorSinal + std::to_string(fim.codigo)
                                     : kLogTransmissorSaida + platform::TextoCodigoSaida(fim.codigo);
    linha += ".";
    if (!ultimaLinhaErro.empty()) linha += kLogTransmissorErro + ultimaLinhaErro;
    return linha;
}

bool EnviarArquivosFila(const ContextoTransmissao& c) {
    c.definirStatus(kStatusEnviando);
    c.processarEventos();
    const std::string parametros = c.ambienteTeste() ? kParametrosTeste : kParametrosProducao;

    // The same test goes into ExecutarComLimite, so a stop ends a run already under way.
    auto encerrando = [&c] { return c.encerrarTransmissor && c.encerrarTransmissor(); };
    for (int execucoes = 0;;) {
        if (PastaVazia(c.PastaFila)) return true;
        if (c.transmissorEsgotado && c.transmissorEsgotado->load()) return false;
        if (encerrando()) {
            c.gravarLog(kLogTransmissorEncerrado);
            return false;
        }
        // Whether it could start or not, only the folder tells what was sent.
        const ResultadoExecucao r = ExecutarComLimite(c.CaminhoSendQueue, parametros, c.PastaVeltrax, encerrando, c.limite);
        if (r.excedeuLimite) {
            c.gravarLog(linhaLimite(c.limite));
            if (c.transmissorEsgotado) *c.transmissorEsgotado = true;
            return false;
        }
        // A stopped run writes no end line; on the next pass encerrando() is true and the stop is
        // logged.
        if (r.iniciou && !r.interrompido) {
            const std::string linha = LinhaFimTransmissor(r.fim, r.ultimaLinhaErro);
            if (!linha.empty()) c.gravarLog(linha);
        }
        // Every pass counts, started or not; the tenth returns false without looking at the folder
        // again.
        if (++execucoes == kLimiteExecucoesTransmissor) {
            c.gravarLog(kLogLimiteExcedido);
            return false;
        }
    }
}

}  // namespace transmissao
