#include "status/LerEstado.h"

#include "app/TFPrincipal.h"
#include "export/ProcessarFila.h"
#include "initialload/VerificarCargaInicial.h"
#include "status/LerFila.h"
#include "status/LerPastaFila.h"
#include "status/LerUltimaEntradaLog.h"
#include "status/LerUltimaExecucao.h"

namespace estado {
namespace {

// As the window's label shows it: complete once recorded. A load found
// complete is recorded by the program's next start, not here.
EstadoCargaInicial lerCargaInicial(db::Connection& dados, db::Connection& anexos) {
    EstadoCargaInicial c;
    c.concluida = cargainicial::CargaInicialRegistrada(dados);
    if (!c.concluida) c.pendencias = cargainicial::LerPendenciasCarga(dados, anexos);
    return c;
}

}  // namespace

EstadoIntegrador LerEstado(db::Connection& dados, db::Connection& anexos, const app::PastasTrabalho& pastas,
                           Instante agora) {
    EstadoIntegrador e;
    e.agora = agora;
    e.dados = LerEstadoFila(exportacao::FilaDados(dados), agora);
    e.anexos = LerEstadoFila(exportacao::FilaAnexos(anexos), agora);
    e.ultimaExecucao = LerUltimaExecucao(dados, anexos);
    e.cargaInicial = lerCargaInicial(dados, anexos);
    e.pastaFila = LerPastaFila(pastas);
    e.versaoPrograma = app::TFPrincipal::VersaoPrograma;
    e.ultimaEntradaLog = LerUltimaEntradaLog(pastas.PastaLogs);
    return e;
}

}  // namespace estado
