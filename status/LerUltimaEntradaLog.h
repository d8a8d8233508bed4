#pragma once
// The latest entry of the run log, for the status report: read only.
#include <optional>
#include <string>

#include "status/EstadoIntegrador.h"

namespace estado {

// The newest run-log file of `pastaLogs` (by modification time;
// "integrador-<pid>-<n>.log") and in it the last entry: its time stamp
// ("yyyy-mm-dd HH-nn-ss - ", local time) and the first line of its text.
// Nothing when the folder holds no such file or the file no dated entry.
std::optional<EntradaLog> LerUltimaEntradaLog(const std::string& pastaLogs);

}  // namespace estado
