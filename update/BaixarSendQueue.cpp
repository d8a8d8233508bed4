#include "update/BaixarSendQueue.h"

#include <exception>

#include "app/TFPrincipal.h"
#include "update/Conexao.h"
#include "update/EnderecoAtualizacoes.h"
#include "update/GravarPrograma.h"

namespace atualizacao {
namespace {

void Baixar(app::TFPrincipal& p) {
    if (ConexaoUsaProxy(p)) ConfigurarProxy(p);
    const std::string bytes = p.IdHTTP.Get(UrlObjeto(ObjetoSendQueue()));
    GravarPrograma(p.pastas.PastaVeltrax, app::kNomeSendQueue, bytes);
}

}  // namespace

void BaixarSendQueue(app::TFPrincipal& p) {
    if (!ExisteConexaoInternet(p)) return;
    try {
        Baixar(p);
        return;
    } catch (const std::exception& e) {
        try {
            p.GravarLog(kLogBaixarSendQueue + std::string(e.what()));
        } catch (const std::exception&) {
            // The operator still learns of it, and the program ends.
        }
    }
    if (!p.ModoAutomatico) p.dialogos().Mensagem("Erro", kMensagemBaixarSendQueue, app::Icone::Erro);
    p.EncerrarAplicacao();
}

}  // namespace atualizacao
