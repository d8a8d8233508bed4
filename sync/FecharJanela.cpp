#include "sync/FecharJanela.h"

namespace sincronizacao {

bool FormClose(app::TFPrincipal& p, CicloSincronizacao& ciclo, bool fimDeSessao) {
    if (p.EnvioFinalizado && !p.CargaInicialEmAndamento) return true;
    if (p.ModoAutomatico || fimDeSessao || p.EncerramentoSolicitado() || !p.tela.JSBSincronizar.habilitado)
        return false;
    // During an initial load only its run can be stopped.
    if (p.CargaInicialEmAndamento && p.tela.JSBSincronizar.caption != "Parar") return false;
    if (p.dialogos().Perguntar("Confirmação", kPerguntaPararParaFechar, app::Icone::Pergunta, true))
        ciclo.JSBSincronizarClick();
    return false;
}

}  // namespace sincronizacao
