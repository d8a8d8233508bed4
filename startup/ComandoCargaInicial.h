#pragma once
// The initial load started from the command line ("--carga-inicial"): no
// window and no question (the argument is the confirmation); the load's
// messages go to standard output and to the run log, the status line is
// echoed on standard output as it changes.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace app {
class TFPrincipal;
}

namespace cargainicial {

inline constexpr int kCodigoCargaExecutada = 0;
inline constexpr int kCodigoCargaRecusada = 1;
inline constexpr const char* kPrefixoErroComando = "Carga inicial interrompida por um erro: ";

// Echoes the status line: one line per change of its text, empty texts left
// out, and "Gerando arquivo i de n" at most once per second (the others in
// between are skipped).
class EcoStatus {
public:
    using Relogio = std::function<std::chrono::steady_clock::time_point()>;
    explicit EcoStatus(std::function<void(const std::string&)> escrever,
                       Relogio relogio = [] { return std::chrono::steady_clock::now(); });
    void Observar(const std::string& status);

private:
    std::function<void(const std::string&)> escrever_;
    Relogio relogio_;
    std::string ultimo_;
    bool progressoEscrito_ = false;
    std::chrono::steady_clock::time_point ultimoProgresso_{};
};

// The closing line of a load that ran but logged `erros` errors.
std::string TextoErrosRegistrados(int erros, const std::string& pastaLogs);

// Start-up (FormCreate with `argumentos`), then ExecutarCargaInicial without
// the question, its messages also in the run log. Every run-log entry is
// echoed on standard error; when the load ran and entries other than its
// closing message were logged, the last line (standard output and error)
// says how many (TextoErrosRegistrados). Ends the process:
// kCodigoCargaExecutada once the load's run has taken place (complete or
// not), kCodigoCargaRecusada when the load was refused or could not start
// (start-up not completed or ended by one of its gates, queue folder not
// emptied, broker document, stored procedures, an error before the run).
// `principal` was made with a message port that does not wait for answers.
[[noreturn]] void ComandoCargaInicial(app::TFPrincipal& principal, const std::vector<std::string>& argumentos);

}  // namespace cargainicial
