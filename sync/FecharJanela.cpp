#include "sync/FecharJanela.h"

namespace sincronizacao {

bool FormClose(app::TFPrincipal& p, CicloSincronizacao& ciclo) {
    if (p.EnvioFinalizado) return true;
    if (p.ModoAutomatico || !p.tela.JSBSincronizar.habilitado) return false;
    if (p.dialogos().Perguntar("Confirmação", kPerguntaPararParaFechar, app::Icone::Pergunta, true))
        ciclo.JSBSincronizarClick();
    return false;
}

}  // namespace sincronizacao
