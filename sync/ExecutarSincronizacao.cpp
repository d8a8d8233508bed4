#include "sync/ExecutarSincronizacao.h"

#include <exception>
#include <mutex>

#include "app/ConexaoBancos.h"
#include "app/Guardas.h"
#include "attachments/EnviarAnexoS3.h"
#include "app/TFPrincipal.h"
#include "app/ThreadJanela.h"
#include "db/Statement.h"
#include "errorreport/TratadorErros.h"
#include "export/ProcessarFila.h"
#include "sync/Contextos.h"

namespace sincronizacao {
namespace {

void registrarInicio(app::TFPrincipal& p) {
    try {
        db::Statement& s = p.consultas.get(p.IBDBanco,
                                           "INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS, ENVIADO_LUMETRA)\n"
                                           "VALUES ('SINC', -1, -1, 'T')");
        s.execute();
        if (p.IBDBanco.inTransaction()) p.IBDBanco.commitRetaining();
    } catch (const std::exception& e) {
        p.GravarLog(std::string("Problema ao registrar início da sincronização. Erro: ") + e.what());
    }
}

constexpr const char* kSqlFinal =
    "INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS)\n"
    "VALUES (:VERSAO, :REGISTROS, :ANEXOS)";

// Writes the end row of the run through `s` (kSqlFinal on some attachment).
void inserirFinal(app::TFPrincipal& p, db::Statement& s) {
    s.set("VERSAO", std::string(app::TFPrincipal::VersaoPrograma));
    s.set("REGISTROS", std::int64_t{p.QtdRegistros.load()});
    s.set("ANEXOS", std::int64_t{p.QtdAnexos.load()});
    s.execute();
}

void registrarFinal(app::TFPrincipal& p) {
    if (!p.FinalPendente.exchange(false)) return;  // a forced end wrote it
    try {
        inserirFinal(p, p.consultas.get(p.IBDBanco, kSqlFinal));
        if (p.IBDBanco.inTransaction()) p.IBDBanco.commitRetaining();
    } catch (const std::exception& e) {
        p.GravarLog(std::string("Problema ao registrar final da sincronização. Erro: ") + e.what());
    }
}

// One line for the attachment entries that suspended uploads left for the next run.
void registrarAnexosAdiados(app::TFPrincipal& p) {
    if (p.AnexosAdiados == 0) return;
    try {
        p.GravarLog(anexos::LinhaAnexosAdiados(p.AnexosAdiados));
    } catch (const std::exception&) {
        // The entries are pending all the same; the status report shows them.
    }
}

void mostrar(app::TFPrincipal& p, std::function<void(app::TelaPrincipal&)> mudar) { p.MudarTela(std::move(mudar)); }

// The two queues. A pass interrupted by a full disk or a database that does
// not answer ends the walking (the attachments queue is not begun): its one
// line is logged, what it finished is counted, and false is returned.
bool percorrerFilas(app::TFPrincipal& p, exportacao::ContextoFila& fila) {
    std::atomic<std::int32_t>* contador = &p.QtdRegistros;
    try {
        fila.contagem = contador;
        if (p.tela.chaves.CBEnviarDados() || p.ModoAutomatico)
            p.QtdRegistros = exportacao::ProcessarFila(fila, exportacao::FilaDados(p.IBDBanco));
        contador = &p.QtdAnexos;
        fila.contagem = contador;
        if (!p.PararSolicitado && (p.tela.chaves.CBEnviarAnexos() || p.ModoAutomatico))
            p.QtdAnexos = exportacao::ProcessarFila(fila, exportacao::FilaAnexos(p.IBDAnexos));
        return true;
    } catch (const exportacao::FilaInterrompida& e) {
        *contador = e.concluidas;
        p.GravarLog(e.what());
        return false;
    }
}

// Returns whether the queues were walked to their end (or to a stop request).
bool corpo(app::TFPrincipal& p) {
    p.FinalPendente = true;
    registrarInicio(p);
    p.DesligarTimers();
    p.SincronizarNovamente = false;
    mostrar(p, [](app::TelaPrincipal& t) { t.JSBSincronizar.caption = "Parar"; });
    exportacao::ContextoExportacao exportacao = ContextoExportacao(p);
    exportacao::ContextoFila fila = ContextoFila(p, exportacao);
    const bool completa = percorrerFilas(p, fila);
    registrarAnexosAdiados(p);
    // What was marked is shipped also after an interrupted pass (it frees
    // the full disk, too).
    EnviarArquivosFila(p);
    registrarFinal(p);
    return completa;
}

void limpar(app::TFPrincipal& p) {
    p.LigarTimers();
    if (p.objetosTemporarios) p.objetosTemporarios->LiberarObjetosTemporarios();
}

// An error that escaped the run's body: the report (as for the window
// thread), the run-log line, the box for the operator in front of the
// window, and the run's end row (what was marked before the error stays
// marked and counted).
void registrarFalha(app::TFPrincipal& p, const std::exception_ptr& erro) {
    const std::string relatorio = relatorioerro::TratarErroNaoTratado(erro);
    const std::string texto =
        kLogFalhaSincronizacao + relatorioerro::MensagemDoErro(erro) + "\r" + relatorioerro::LinhaRelatorio(relatorio);
    p.GravarLog(texto);
    if (!p.SemJanela()) p.dialogos().Mensagem("Erro", texto, app::Icone::Erro);
    registrarFinal(p);
}

void voltarAoRepouso(app::TFPrincipal& p) {
    mostrar(p, [](app::TelaPrincipal& t) {
        t.JSBSincronizar.caption = "Sincronizar";
        t.FPBEnvia.posicao = 0;
        t.JvGIFAnimator = false;
    });
}

}  // namespace

void RegistrarFinalAoEncerrar(app::TFPrincipal& p) {
    if (!p.FinalPendente.exchange(false)) return;
    // The run's own attachment may be in the middle of a call on another
    // thread: a fresh one, closed at once.
    db::Connection banco;
    banco.openLike(p.IBDBanco);
    db::Statement s(banco, kSqlFinal);
    inserirFinal(p, s);
    banco.commit();
    banco.close();
}

ResultadoSincronizacao ExecutarSincronizacao(app::TFPrincipal& p) {
    if (!p.InicializacaoConcluida || !p.SecaoSincronizacao) {
        // Start-up did not complete: the run lock and what a run needs are missing.
        p.GravarLog(kLogSemInicializacao);
        return ResultadoSincronizacao::NaoExecutada;
    }
    // A window left open outlives a database that went away: what was
    // closed under it is opened again, or this run is not made.
    if (!app::ReabrirBancosPerdidos(p)) return ResultadoSincronizacao::NaoExecutada;
    if (std::string motivo; app::VerificarSincronizacaoEmAndamento(p, &motivo)) {
        p.InformarMotivo(motivo.empty() ? std::string(app::kMotivoSincronizacaoEmAndamento) : motivo);
        return ResultadoSincronizacao::NaoExecutada;
    }
    ResultadoSincronizacao resultado = ResultadoSincronizacao::Concluida;
    {
        std::unique_lock<std::mutex> secao(*p.SecaoSincronizacao);
        p.QtdRegistros = 0;
        p.QtdAnexos = 0;
        p.ReiniciarEstadoExecucao();
        mostrar(p, [](app::TelaPrincipal& t) { t.JvGIFAnimator = true; });
        try {
            if (!corpo(p)) resultado = ResultadoSincronizacao::Falhou;
        } catch (...) {
            resultado = ResultadoSincronizacao::Falhou;
            registrarFalha(p, std::current_exception());
        }
        limpar(p);
    }
    voltarAoRepouso(p);
    // A run that was made ends with 0, also for the scheduler's command,
    // whose other ends are failures.
    if (p.ModoAutomatico) {
        if (resultado == ResultadoSincronizacao::Concluida) p.EncerrarAplicacao(0);
        p.EncerrarAplicacao();
    }
    return resultado;
}

}  // namespace sincronizacao
