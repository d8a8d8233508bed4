// VELTRAX Integrador: keeps the broker's data in the VELTRAX cloud up to date.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/Dialogos.h"
#include "app/LimiteBanco.h"
#include "startup/Inicio.h"
#include "startup/LinhaComando.h"
#include "startup/SaidaSincronizar.h"
#include "app/TFPrincipal.h"
#include "errorreport/AplicacaoProtegida.h"
#include "errorreport/TratadorErros.h"
#include "startup/ComandoCargaInicial.h"
#include "platform/Processo.h"
#include "platform/SinalEncerramento.h"
#include "platform/Tela.h"
#include "status/ComandoEstado.h"
#include "status/PrazoEstado.h"
#include "sync/CicloSincronizacao.h"
#include "sync/ExecutarSincronizacao.h"
#include "window/AvisoAtualizandoJanela.h"
#include "window/DialogosJanela.h"
#include "window/JanelaPrincipal.h"
#include "startup/SequenciaInicio.h"

namespace {

constexpr const char* kTitulo = "VELTRAX Integrador";
constexpr const char* kLogSemTela =
    "Integrador encerrado: a inicialização não concluiu a sincronização automática e não há tela para mostrar a "
    "janela.";

// A request to end (SIGTERM, SIGINT): the run stops after its entry, and a
// run that cannot (a wait that does not end) is ended by force.
void SolicitarEncerramento(app::TFPrincipal& principal) {
    principal.SolicitarEncerramento();
    app::FimForcado fim;
    fim.registrar = [&principal](const std::string& linha) { principal.log.RegistrarEntradaAoEncerrar(linha); };
    fim.concluir = [&principal] { sincronizacao::RegistrarFinalAoEncerrar(principal); };
    fim.codigo = [&principal] { return principal.CodigoSaidaPadrao; };
    app::IniciarPrazoEncerramento(std::move(fim));
}

// Automatic mode without a display: nobody can see or close the window, and
// a process left open would refuse every later start as a second copy.
[[noreturn]] void EncerrarSemTela(app::TFPrincipal& principal, bool iniciou) {
    if (iniciou) principal.GravarLog(kLogSemTela);
    principal.EncerrarAplicacao();
}

// "--carga-inicial": no window, whether a display exists or not.
[[noreturn]] void CargaInicialSemJanela(int argc, char** argv, const std::vector<std::string>& argumentos) {
    relatorioerro::InstalarTratadorErros({platform::pastaPrograma(), kTitulo, platform::caminhoExecutavel()});
    relatorioerro::AplicacaoProtegida<QCoreApplication> aplicacao(argc, argv);
    QCoreApplication::setApplicationName(kTitulo);
    app::DialogosConsole saida(stdout);
    app::TFPrincipal principal(inicio::AmbienteDoProcesso(saida));
    platform::OuvinteEncerramento ouvinte([&principal] { SolicitarEncerramento(principal); });
    cargainicial::ComandoCargaInicial(principal, argumentos);
}

// "--sincronizar": the run of "TALU", never with a window, display or not;
// what it adds (reasons on standard error, the exit code) is set up by
// PrepararSaidaSincronizar.
[[noreturn]] void SincronizarSemJanela(int argc, char** argv) {
    relatorioerro::InstalarTratadorErros({platform::pastaPrograma(), kTitulo, platform::caminhoExecutavel()});
    relatorioerro::AplicacaoProtegida<QCoreApplication> aplicacao(argc, argv);
    QCoreApplication::setApplicationName(kTitulo);
    app::DialogosConsole console;
    app::TFPrincipal principal(inicio::AmbienteDoProcesso(console));
    app::PrepararSaidaSincronizar(principal);
    platform::OuvinteEncerramento ouvinte([&principal] { SolicitarEncerramento(principal); });
    // The run ends the process inside start-up; reaching the next line means it was not made.
    const bool iniciou = app::IniciarComRelatorio(principal, {"TALU"});
    EncerrarSemTela(principal, iniciou);
}

// "--estado": it only reads, so Ctrl+C or SIGTERM ends it at once, also
// while it waits on a server that does not answer; and it ends by itself
// within its limit.
int EstadoSemJanela(const std::vector<std::string>& argumentos) {
    const auto forma = estado::FormaPedida(argumentos);
    estado::IniciarPrazoEstado(forma, estado::PrazoEstado(forma));
    platform::OuvinteEncerramento ouvinte([forma] { estado::Encerrar(estado::FimPorSinal(forma)); });
    return estado::ComandoEstado(argumentos, platform::pastaPrograma());
}

}  // namespace

int main(int argc, char** argv) {
    platform::bloquearSinaisEncerramento();
    platform::prepararConsole();
    app::AplicarLimiteBanco();
    const std::vector<std::string> argumentos(argv + 1, argv + argc);
    switch (app::AnalisarLinhaComando(argumentos)) {
        case app::Comando::Ajuda: std::fputs(app::kTextoAjuda, stdout); return 0;
        case app::Comando::Versao: std::printf("%s\n", app::TFPrincipal::VersaoPrograma); return 0;
        case app::Comando::Desconhecido:
            app::MostrarArgumentoDesconhecido(argumentos.front());
            return app::kCodigoArgumentoDesconhecido;
        case app::Comando::CargaInicial: CargaInicialSemJanela(argc, argv, argumentos);
        case app::Comando::Estado: return EstadoSemJanela(argumentos);
        case app::Comando::Sincronizar: SincronizarSemJanela(argc, argv);
        case app::Comando::Automatico:
        case app::Comando::Janela: break;
    }
    const bool automatico = app::EhModoAutomatico(argumentos);
    const bool comTela = platform::telaDisponivel();
    if (!automatico && !comTela) {
        std::fprintf(stderr,
                     "O Integrador precisa de uma tela para mostrar sua janela (nenhum DISPLAY definido).\n"
                     "Para executar uma sincronização sem tela, use o argumento TALU: VELTRAX_Integrador TALU\n");
        return 0;
    }
    relatorioerro::InstalarTratadorErros({platform::pastaPrograma(), kTitulo, platform::caminhoExecutavel()});
    std::unique_ptr<QCoreApplication> aplicacao;
    if (comTela)
        aplicacao = std::make_unique<relatorioerro::AplicacaoProtegida<QApplication>>(argc, argv);
    else
        aplicacao = std::make_unique<relatorioerro::AplicacaoProtegida<QCoreApplication>>(argc, argv);
    QCoreApplication::setApplicationName(kTitulo);

    app::DialogosConsole console;
    janela::DialogosJanela caixas;
    app::TFPrincipal principal(inicio::AmbienteDoProcesso(comTela ? static_cast<app::Dialogos&>(caixas) : console));
    // Heard from here on, also during the automatic run inside start-up and
    // during a run of the window (on Windows the end of the session too).
    platform::OuvinteEncerramento ouvinte([&principal] { SolicitarEncerramento(principal); });
    std::unique_ptr<janela::JanelaPrincipal> janela;
    if (comTela) {
        janela = std::make_unique<janela::JanelaPrincipal>(principal);
        principal.criarAvisoAtualizando = janela::CriarAvisoAtualizandoJanela();
    }

    const bool iniciou = app::IniciarComRelatorio(principal, argumentos);
    // Automatic mode normally ends inside start-up, at the end of its run.
    if (automatico && !comTela) EncerrarSemTela(principal, iniciou);
    // Asked to end during start-up (a box of it may have been open): no window.
    if (principal.EncerramentoSolicitado()) principal.EncerrarAplicacao();

    // The cycle: the button and the two timers (idle until the first press).
    sincronizacao::CicloSincronizacao ciclo(principal);
    janela->DefinirCiclo(&ciclo);
    janela->DefinirAoMostrar([&principal] { return inicio::FormShow(principal); });
    janela->show();
    principal.LacoPrincipalAtivo = true;
    aplicacao->exec();
    relatorioerro::RemoverTratadorErros();
    return 0;
}
