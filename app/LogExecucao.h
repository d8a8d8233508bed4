#pragma once
// The run log: one plain-text file per process in the logs folder, named
// "integrador-<pid>-<n>.log", to which GravarLog appends one dated entry
// ("yyyy-mm-dd HH-nn-ss - " + message) and rewrites the file with CR LF line
// ends. After a write that leaves more than 1000 lines in the file, the next
// entry goes to the next number. An existing file of the same name is
// continued. The text is UTF-8.
//
// Thread safety: GravarLog may be called from any thread; calls are
// serialised, so no entry is lost or interleaved.
//
// Folder set-up: while PastaLogs is empty, GravarLog first runs the set-up
// callback. Entries requested while that set-up is under way (it may log a
// failure of its own) are held with their time and written as soon as the
// log has a file to go to; the set-up is never re-entered.
//
// Standard error: RegistrarEntrada never fails; an entry the file cannot
// take goes to standard error instead (in every mode). The display-less
// modes (no window to show a reason in) turn the echo on: every entry is
// then also written to standard error as it is asked for.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace app {

class LogExecucao {
public:
    using Relogio = std::function<std::chrono::system_clock::time_point()>;

    LogExecucao();

    // Names the series of this process: NomeBaseLog := "integrador-<pid>.log.",
    // NumeroArquivoLog := 1. Writes entries held until now.
    void Inicializar(long idProcesso);

    void DefinirPastaLogs(const std::string& pasta);  // with trailing separator
    std::string PastaLogs() const;
    std::string NomeBaseLog() const;
    int NumeroArquivoLog() const;
    // Full path of the file the next entry goes to.
    std::string ArquivoAtual() const;

    // The working-folder set-up, run when an entry arrives before PastaLogs
    // is known.
    void DefinirPreparacaoPastas(std::function<void()> preparar);
    // Marks the set-up as under way for the lifetime of the object.
    class PreparandoPastas {
    public:
        explicit PreparandoPastas(LogExecucao& log);
        ~PreparandoPastas();
        PreparandoPastas(const PreparandoPastas&) = delete;
        PreparandoPastas& operator=(const PreparandoPastas&) = delete;

    private:
        LogExecucao& log_;
    };

    // Appends one entry. A failure to read or write the file throws
    // std::runtime_error; the entry is then lost and the number unchanged.
    void GravarLog(const std::string& mensagem);

    // GravarLog that never throws: when the file cannot be written, the
    // stamped entry goes to standard error instead (after one line saying
    // why, the first time). With the echo on, the entry's text is first
    // written to standard error, and is not written there a second time.
    // Then the observer, if any, learns of the entry.
    void RegistrarEntrada(const std::string& mensagem) noexcept;
    // RegistrarEntrada for a process about to end by force: the entry goes
    // to the file first, and what standard error gets (the echo, or the
    // entry the file could not take) is written on a thread of its own, so
    // that a standard error nobody reads (a full pipe) does not hold the
    // caller, which need not wait for it. The observer is not told.
    void RegistrarEntradaAoEncerrar(const std::string& mensagem) noexcept;
    // Every entry of RegistrarEntrada also on standard error (see ErroPadrao.h).
    void EcoarNoErroPadrao(bool ligado);
    bool EcoNoErroPadrao() const;
    // Learns of every entry of RegistrarEntrada, written or not (on the
    // calling thread, outside the log's lock).
    void DefinirObservador(std::function<void(const std::string&)> observador);

    void DefinirRelogio(Relogio relogio);  // for tests

    static std::string Carimbo(std::chrono::system_clock::time_point quando);

private:
    struct Pendente {
        std::chrono::system_clock::time_point quando;
        std::string mensagem;
    };
    bool podeEscrever() const;
    std::string arquivoAtual() const;
    void escreverPendentes();
    void escrever(std::chrono::system_clock::time_point quando, const std::string& mensagem);

    mutable std::mutex mutex_;  // guards every member below
    std::string pastaLogs_;
    std::string nomeBaseLog_;
    int numeroArquivoLog_ = 1;
    bool preparando_ = false;
    std::vector<Pendente> pendentes_;
    std::function<void()> prepararPastas_;
    bool eco_ = false;
    bool falhaDita_ = false;  // the reason of a failed write was said on standard error
    std::function<void(const std::string&)> observador_;
    Relogio relogio_;
};

}  // namespace app
