#pragma once
// "--estado" and "--estado --json": the status report from the command line.
// Run in the program folder's installation like any start (the same
// configuration file, the same two databases, the same user), but read-only:
// read-only transactions, no run log, no working folder created, no row,
// document or file written, nothing sent over the network. No window and no
// question, with or without a display.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ConexaoBancos.h"
#include "status/EstadoIntegrador.h"

namespace estado {

inline constexpr int kCodigoRelatorio = 0;         // the report was made
inline constexpr int kCodigoFalhaBancos = 1;       // configuration or a database cannot be opened or read
inline constexpr int kCodigoBancosEmUso = 3;       // another process's engine holds a database file
inline constexpr int kCodigoInterrompido = 130;    // ended by Ctrl+C or SIGTERM (as a shell reports an interrupt)

inline constexpr const char* kMensagemBancosEmUso = app::kMensagemBancosEmUso;

enum class FormaEstado { Texto, Json, Verificacao };

// {"--estado"}: text; {"--estado", "--json"}: JSON; "--estado" "--verificar"
// followed by anything: the monitoring check (its limits are read by
// AnalisarLimites); anything else: nothing.
std::optional<FormaEstado> FormaPedida(const std::vector<std::string>& argumentos);

// Opens both databases read-only as start-up names them from `pastaPrograma`,
// gathers the figures at the time `relogio` gives, and writes the report to
// standard output. Returns the exit code: kCodigoRelatorio;
// app::kCodigoArgumentoDesconhecido for arguments it does not take (after
// saying so with the help); kCodigoFalhaBancos with the reason on standard
// error (for an opening, the ERRO 1 or ERRO 2 text, one part a line);
// kCodigoBancosEmUso with kMensagemBancosEmUso and the database's name.
// The monitoring check ("--verificar") writes its one line to standard
// output and returns its state's code (0 to 3; a limit it does not
// understand, or a report that cannot be made, is UNKNOWN, 3).
int ComandoEstado(const std::vector<std::string>& argumentos, const std::string& pastaPrograma,
                  const std::function<Instante()>& relogio = [] { return std::chrono::system_clock::now(); });

}  // namespace estado
