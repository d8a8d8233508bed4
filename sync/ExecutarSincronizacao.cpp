#include "sync/ExecutarSincronizacao.h"

#include <exception>
#include <mutex>

#include "app/Guardas.h"
#include "app/TFPrincipal.h"
#include "app/ThreadJanela.h"
#include "db/Statement.h"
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

void registrarFinal(app::TFPrincipal& p) {
    try {
        db::Statement& s = p.consultas.get(p.IBDBanco,
                                           "INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS)\n"
                                           "VALUES (:VERSAO, :REGISTROS, :ANEXOS)");
        s.set("VERSAO", std::string(app::TFPrincipal::VersaoPrograma));
        s.set("REGISTROS", std::int64_t{p.QtdRegistros});
        s.set("ANEXOS", std::int64_t{p.QtdAnexos});
        s.execute();
        if (p.IBDBanco.inTransaction()) p.IBDBanco.commitRetaining();
    } catch (const std::exception& e) {
        p.GravarLog(std::string("Problema ao registrar final da sincronização. Erro: ") + e.what());
    }
}

void mostrar(app::TFPrincipal& p, std::function<void(app::TelaPrincipal&)> mudar) { p.MudarTela(std::move(mudar)); }

void corpo(app::TFPrincipal& p) {
    registrarInicio(p);
    p.DesligarTimers();
    p.SincronizarNovamente = false;
    mostrar(p, [](app::TelaPrincipal& t) { t.JSBSincronizar.caption = "Parar"; });
    exportacao::ContextoExportacao exportacao = ContextoExportacao(p);
    exportacao::ContextoFila fila = ContextoFila(p, exportacao);
    if (p.tela.chaves.CBEnviarDados() || p.ModoAutomatico)
        p.QtdRegistros = exportacao::ProcessarFila(fila, exportacao::FilaDados(p.IBDBanco));
    if (!p.PararSolicitado && (p.tela.chaves.CBEnviarAnexos() || p.ModoAutomatico))
        p.QtdAnexos = exportacao::ProcessarFila(fila, exportacao::FilaAnexos(p.IBDAnexos));
    EnviarArquivosFila(p);
    registrarFinal(p);
}

void limpar(app::TFPrincipal& p) {
    p.LigarTimers();
    if (p.objetosTemporarios) p.objetosTemporarios->LiberarObjetosTemporarios();
}

void voltarAoRepouso(app::TFPrincipal& p) {
    mostrar(p, [](app::TelaPrincipal& t) {
        t.JSBSincronizar.caption = "Sincronizar";
        t.FPBEnvia.posicao = 0;
        t.JvGIFAnimator = false;
    });
}

}  // namespace

void ExecutarSincronizacao(app::TFPrincipal& p) {
    if (!p.SecaoSincronizacao) {
        // Start-up did not complete: the run lock and what a run needs are missing.
        p.GravarLog(kLogSemInicializacao);
        return;
    }
    if (app::VerificarSincronizacaoEmAndamento(p)) return;
    {
        std::unique_lock<std::mutex> secao(*p.SecaoSincronizacao);
        p.QtdRegistros = 0;
        p.QtdAnexos = 0;
        mostrar(p, [](app::TelaPrincipal& t) { t.JvGIFAnimator = true; });
        try {
            corpo(p);
        } catch (...) {
            // The lock is released and the display goes back to idle also
            // when the run fails.
            limpar(p);
            secao.unlock();
            voltarAoRepouso(p);
            throw;
        }
        limpar(p);
    }
    voltarAoRepouso(p);
    // The run was made: exit code 0, also for the scheduler's command,
    // whose other ends are failures.
    if (p.ModoAutomatico) p.EncerrarAplicacao(0);
}

}  // namespace sincronizacao
