#include "startup/SequenciaInicio.h"

#include <mutex>

#include "app/ConexaoBancos.h"
#include "app/DadosCorretora.h"
#include "app/FalhaInicio.h"
#include "app/Guardas.h"
#include "app/VerificarVersaoWindows.h"
#include "export/ArquivoDocumento.h"
#include "initialload/CargaInicial.h"
#include "initialload/VerificarCargaInicial.h"
#include "platform/ExecutarPrograma.h"
#include "platform/Processo.h"
#include "platform/Reexecutar.h"
#include "sync/ExecutarSincronizacao.h"
#include "update/BaixarSendQueue.h"
#include "update/ConcluirAtualizacao.h"
#include "update/Conexao.h"
#include "update/VerificarAtualizacao.h"

namespace inicio {

using app::TelaPrincipal;
using app::TFPrincipal;

app::Ambiente AmbienteDoProcesso(app::Dialogos& dialogos) {
    app::Ambiente a;
    a.pastaPrograma = platform::pastaPrograma();
    a.caminhoExecutavel = platform::caminhoExecutavel();
    a.idProcesso = platform::idProcesso();
    a.informacaoSistema = [] { return platform::lerInformacaoSistema(); };
    a.encerrarProcesso = [](int codigo) { platform::encerrarProcesso(codigo); };
    a.dialogos = &dialogos;
    a.existeConexaoInternet = [] { return atualizacao::ConexaoDestaMaquina(); };
    a.conexaoUsaProxy = [] { return atualizacao::ProxyNoAmbiente(); };
    // The updater outlives this process, which ends right after starting
    // it: nobody waits for it, init takes it over, and it holds none of this
    // process's streams (it writes its own log).
    a.iniciarPrograma = [](const std::string& programa, const std::vector<std::string>& argumentos) {
        int erro = 0;
        return platform::iniciarProgramaIndependente(programa, argumentos, "", &erro) ? 0 : erro;
    };
    a.reexecutar = [](const std::string& programa) { platform::reexecutar(programa); };
    return a;
}

void PrepararPastasTrabalho(TFPrincipal& p) {
    p.CriarPastasTrabalho();
    // First: an update the updater could not finish is finished or undone
    // before anything that could fail or run the program's own code.
    atualizacao::ConcluirAtualizacao(p);
    exportacao::RemoverTemporariosAbandonados(p.pastas.PastaFila);
    exportacao::RemoverTemporariosAbandonados(p.pastas.PastaJson);
    atualizacao::PrepararSendQueue(p);
}

void FormCreate(TFPrincipal& p, const std::vector<std::string>& argumentos) {
    p.ModoAutomatico = app::EhModoAutomatico(argumentos);
    if (p.ModoAutomatico) p.DefinirSemJanela();
    p.verificarCargaInicial = [&p] { cargainicial::VerificarCargaInicial(p); };
    // The title shows the version also when a later step fails.
    p.MudarTela([](TelaPrincipal& t) { t.caption += std::string(" V. ") + TFPrincipal::VersaoPrograma; });
    // Named first: a failed download of the transmitter during the folder
    // set-up must reach the log before the program ends.
    p.log.Inicializar(p.ambiente().idProcesso);
    PrepararPastasTrabalho(p);
    app::AbrirBancos(p);
    p.EnvioFinalizado = true;
    app::VerificarVersaoWindows(p);
    // May record the completion of an interrupted initial load.
    cargainicial::VerificarCargaInicial(p);
    if (std::string motivo; p.ModoAutomatico && app::VerificarSincronizacaoEmAndamento(p, &motivo)) {
        p.InformarMotivo(motivo);
        p.EncerrarAplicacao();
    }
    if (app::ExisteOutraInstancia(p.ambiente().caminhoExecutavel, p.ambiente().idProcesso))
        app::EncerrarPorFalhaInicio(p, "", app::kMensagemOutraInstancia);
    p.MudarTela([](TelaPrincipal& t) { t.btnEnviarTudo.topo = t.JSBSincronizar.topo; });
    p.SecaoSincronizacao = std::make_unique<std::mutex>();
    p.MudarTela([](TelaPrincipal& t) {
        t.LStatus.clear();
        t.altura = TelaPrincipal::kAlturaMinima;
        t.largura = TelaPrincipal::kLarguraMinima;
    });
    p.objetosTemporarios = std::make_unique<app::ObjetosTemporarios>([&p](const std::string& m) { p.GravarLog(m); });
    app::CarregarDadosCorretora(p);
    atualizacao::VerificarAtualizacao(p);
    p.InicializacaoConcluida = true;
    // Automatic mode: one run on this thread; at its end it ends the program.
    if (p.ModoAutomatico) sincronizacao::ExecutarSincronizacao(p);
}

bool FormShow(TFPrincipal& p) {
    if (p.ModoAutomatico || cargainicial::VerificarCargaInicial(p)) return false;
    p.dialogos().Mensagem("Atenção", cargainicial::kMensagemPendente, app::Icone::Informacao);
    return true;
}

}  // namespace inicio
