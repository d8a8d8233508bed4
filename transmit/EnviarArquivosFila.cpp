#include "transmit/EnviarArquivosFila.h"

#include "transmit/ExecutarEAguardar.h"
#include "transmit/PastaVazia.h"

namespace transmissao {

bool EnviarArquivosFila(const ContextoTransmissao& c) {
    c.definirStatus(kStatusEnviando);
    c.processarEventos();
    const std::string parametros = c.ambienteTeste() ? kParametrosTeste : kParametrosProducao;

    auto encerrando = [&c] { return c.encerrarTransmissor && c.encerrarTransmissor(); };
    for (int execucoes = 0;;) {
        if (PastaVazia(c.PastaFila)) return true;
        if (encerrando()) {
            c.gravarLog(kLogTransmissorEncerrado);
            return false;
        }
        // Whether it could start or not, only the folder tells what was sent.
        ExecutarEAguardar(c.CaminhoSendQueue, parametros, "", kJanelaOculta, c.PastaVeltrax, encerrando);
        if (++execucoes == kLimiteExecucoesTransmissor) {
            c.gravarLog(kLogLimiteExcedido);
            return false;
        }
    }
}

}  // namespace transmissao
