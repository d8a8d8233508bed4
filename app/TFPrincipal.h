#pragma once
// The main object of the integrator: the state the whole program shares (mode
// flags, counters, working folders, the two database connections, the
// displayed values, the run log, the temporary objects, the run lock) and the
// start-up and shutdown that hold it together. The operations of the
// subsystems live in their own files and receive this object.
//
// Threads: constructed, started and ended on the window thread. The fields
// are read and written by the synchronisation worker during a run; the body
// of a run is serialised by SecaoSincronizacao.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/AvisoAtualizando.h"
#include "app/Dialogos.h"
#include "app/LogExecucao.h"
#include "app/ObjetosTemporarios.h"
#include "app/PastasTrabalho.h"
#include "app/TelaPrincipal.h"
#include "db/Connection.h"
#include "db/StatementCache.h"
#include "net/ClienteHttp.h"
#include "platform/SistemaOperacional.h"

namespace app {

// The two timers of the synchronisation cycle (owned by the cycle driver).
class Temporizadores {
public:
    virtual ~Temporizadores() = default;
    virtual void Ligar() = 0;     // periodic timer on, then the waiting timer on
    virtual void Desligar() = 0;  // waiting timer off, then the periodic timer off
};

// What the running process gives the program; tests substitute parts of it.
struct Ambiente {
    std::string pastaPrograma;      // folder of the executable, trailing '/'
    std::string caminhoExecutavel;  // full path of the executable
    long idProcesso = 0;
    std::function<platform::InformacaoSistema()> informacaoSistema;
    // Ends the process with the given exit code; never returns.
    std::function<void(int)> encerrarProcesso;
    Dialogos* dialogos = nullptr;
    // Whether downloads can be tried at all, and whether the network needs
    // a proxy (see update/Conexao.h).
    std::function<bool()> existeConexaoInternet;
    std::function<bool()> conexaoUsaProxy;
    // Starts a program that outlives this process (the updater): 0 once it
    // runs, or the errno of why it could not be started.
    std::function<int(const std::string& programa, const std::vector<std::string>& argumentos)> iniciarPrograma;
    // Runs `programa` in place of this process with the same arguments;
    // returns only when it cannot (unset: not possible here).
    std::function<void(const std::string& programa)> reexecutar;
};

// The first argument, upper-cased (letters a-z only), equals "TALU".
bool EhModoAutomatico(const std::vector<std::string>& argumentos);

class TFPrincipal {
public:
    static constexpr const char* VersaoPrograma = "2.00";

    explicit TFPrincipal(Ambiente ambiente);
    ~TFPrincipal();  // FormDestroy
    TFPrincipal(const TFPrincipal&) = delete;
    TFPrincipal& operator=(const TFPrincipal&) = delete;

    // The start-up sequence (FormCreate, FormShow) lives in startup/.
    // Commits and closes both databases and ends the process with
    // CodigoSaidaPadrao, or with the given exit code.
    [[noreturn]] void EncerrarAplicacao();
    [[noreturn]] void EncerrarAplicacao(int codigoSaida);
    // The exit code of EncerrarAplicacao() without a code: 0; the
    // command-line initial load makes it 1, so that only a load that ran
    // ends with 0.
    int CodigoSaidaPadrao = 0;
    // Creates the working folders beside the program (see PastasTrabalho),
    // names the run log's folder, ends start-up when one cannot be written,
    // and removes run logs and error reports past their retention.
    void CriarPastasTrabalho();
    // Checks whether the initial load is complete and records it; set at
    // start-up. The cycle calls it after each interactive run (unset:
    // nothing is checked).
    std::function<void()> verificarCargaInicial;
    // Switch the cycle's timers on / off, on the window thread, in the order
    // requested (no-ops when there is no cycle driver, as in automatic mode).
    void LigarTimers();
    void DesligarTimers();
    Temporizadores* temporizadores = nullptr;

    // The one way to change the displayed values: `mudar` runs on the window
    // thread (queued from other threads, in the order asked), then the
    // observer (the window, when there is one) learns of the change.
    void MudarTela(std::function<void(TelaPrincipal&)> mudar);
    // Called on the window thread after every change of the displayed values.
    std::function<void()> aoMudarTela;

    // Keyboard shortcuts of the window: Ctrl+T shows or hides the test panel,
    // Ctrl+I swaps the synchronise and initial-load buttons. `letra` is the
    // key's letter (upper case whatever Caps Lock says); with any modifier
    // besides Ctrl held nothing happens. True when the key was a shortcut.
    bool FormKeyDown(char letra, bool ctrl, bool shift, bool alt);

    // A request to end the process (SIGTERM, SIGINT), from any thread: the
    // run in hand stops after its current entry, an idle event loop ends.
    // Before the main event loop runs (start-up), a box that is open closes
    // (as Cancel would); the program entry then ends instead of showing the
    // window.
    void SolicitarEncerramento();
    // Set by the program entry on the window thread just before the main
    // event loop runs.
    bool LacoPrincipalAtivo = false;
    // Whether a transmitter still running must now be ended: an end of the
    // process was requested kEsperaTransmissor or longer ago.
    bool TransmissorDeveEncerrar() const;
    // Whether the end of the process has been requested.
    bool EncerramentoSolicitado() const { return encerramentoSolicitadoEm_.load() != 0; }
    static constexpr std::chrono::seconds kEsperaTransmissor{25};

    // Appends one entry to the run log; when the file cannot be written the
    // entry goes to standard error instead. Never throws.
    void GravarLog(const std::string& mensagem) { log.RegistrarEntrada(mensagem); }

    // A mode without a window to show a reason in (automatic mode, the
    // display-less commands): no box is shown, and every run-log entry and
    // every reason that ends the program also goes to standard error, one
    // part a line (see LogExecucao::EcoarNoErroPadrao). Set before start-up
    // by the command that runs without a window; automatic mode sets it in
    // FormCreate.
    void DefinirSemJanela();
    bool SemJanela() const { return semJanela_; }
    // A reason that ends the program and has no run-log entry of its own:
    // on standard error in a mode without a window, nowhere otherwise.
    void InformarMotivo(const std::string& texto);
    // Runs once in EncerrarAplicacao, on the window thread, before the
    // connections close, with the exit code (a command's closing summary).
    std::function<void(int codigoSaida)> antesDeEncerrar;

    const Ambiente& ambiente() const { return ambiente_; }
    // Messages and questions, shown on the window thread from any thread.
    Dialogos& dialogos() { return dialogosNaJanela_; }

    // Shared state.
    bool ModoAutomatico = false;
    bool EnvioFinalizado = false;
    std::atomic<bool> PararSolicitado{false};
    bool SincronizarNovamente = false;
    // An initial load is under way (window thread only): no worker run
    // starts, the window does not close, the load's button does nothing.
    bool CargaInicialEmAndamento = false;
    bool AnexosS3 = false;
    std::string GVersao;  // host schema version
    std::string GNumSer;  // the broker's installation number
    // What the run under way counted (read also by a forced end).
    std::atomic<std::int32_t> QtdRegistros{0};
    std::atomic<std::int32_t> QtdAnexos{0};
    // A run began and its end row is still to be written: the run's own end
    // or a forced end of the process writes it, whichever claims it first.
    std::atomic<bool> FinalPendente{false};
    // What the run under way gave up until the next one (reset when a run or
    // an initial load starts): a transmitter overran its time limit, so none
    // is started again; the storage stopped answering, so no further upload
    // is tried, and how many attachment entries were left for the next run.
    std::atomic<bool> TransmissorEsgotado{false};
    std::atomic<bool> EnviosAnexosSuspensos{false};
    std::atomic<std::int32_t> AnexosAdiados{0};
    void ReiniciarEstadoExecucao() {
        TransmissorEsgotado = false;
        EnviosAnexosSuspensos = false;
        AnexosAdiados = 0;
    }
    // One synchronisation run at a time; created at start-up.
    std::unique_ptr<std::mutex> SecaoSincronizacao;
    // Every step of FormCreate ran (set before the automatic run): a run
    // needs the broker's identity and the rest of what start-up reads.
    bool InicializacaoConcluida = false;

    PastasTrabalho pastas;
    db::Connection IBDBanco;   // data database, with its transaction
    db::Connection IBDAnexos;  // attachments database, with its transaction
    TelaPrincipal tela;
    LogExecucao log;
    // Created at start-up, destroyed with the window.
    std::unique_ptr<ObjetosTemporarios> objetosTemporarios;

    // The HTTP client of the downloads; its proxy settings last as long as
    // the process.
    rede::ClienteHttp IdHTTP;
    // Creates the notice shown while a new version is downloaded; unset
    // without a window.
    CriarAvisoAtualizando criarAvisoAtualizando;

    // Prepared statements of the export, reused across entries and runs.
    // Cleared before the connections close.
    db::StatementCache consultas;

private:
    void encerrarConexoes();  // the orderly steps before the process ends
    void verificarPastasTrabalho();

    bool semJanela_ = false;

    // When the end of the process was requested (steady clock, nanoseconds
    // since its epoch); 0: never.
    std::atomic<std::int64_t> encerramentoSolicitadoEm_{0};

    Ambiente ambiente_;
    DialogosNaJanela dialogosNaJanela_;
};

}  // namespace app
