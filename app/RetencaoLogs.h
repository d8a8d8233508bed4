#pragma once
// Old run logs and error reports are removed at start-up: the program
// writes one run-log file per process that logs anything and one report per
// unhandled error, and started every 15 minutes it would gather tens of
// thousands of them.
#include <chrono>
#include <string>
#include <string_view>

namespace app {

inline constexpr int kDiasRetencaoLogsPadrao = 90;

// The days a file is kept, from VELTRAX_LOGS_DIAS's text: whole days, 0 or
// more (0: never removed); unset, empty or any other text: 90.
int DiasRetencaoLogs(const char* valor);
int DiasRetencaoLogs();  // from this process's environment

// Names the program gives its files: the run log "integrador-<pid>-<n>.log"
// and the updater's "VELTRAX_Atualizador.log" (in Veltrax/logs/), and the
// error report "log-erro-dd-mm-yyyy_HH-nn-ss.log" (in logs/). For a run
// log, `idProcesso` receives its process id (0 for the updater's).
bool NomeDeLogDoPrograma(std::string_view nome, long* idProcesso = nullptr);
bool NomeDeRelatorioErro(std::string_view nome);

// Removes the plain files of `pastaLogs` and `pastaRelatorios` (each ending
// in '/', either may be missing) whose names are the program's and whose
// modification time lies more than `dias` whole days before `agora`;
// nothing when `dias` is 0. The run-log files of process `idProprio` always
// stay. Returns how many went; a file that cannot be removed is left for a
// later start.
int RemoverLogsAntigos(const std::string& pastaLogs, const std::string& pastaRelatorios, long idProprio, int dias,
                       std::chrono::system_clock::time_point agora);

}  // namespace app
