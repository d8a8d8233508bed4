#pragma once
// Standard error as the display-less modes use it: every text is written
// whole, each of its parts (separated by CR, LF or CR LF, as the run log's
// entries are) on a line of its own, and flushed at once.
#include <string>

namespace app {

void EscreverErroPadrao(const std::string& texto);

// The parts of `texto` as lines ended by '\n' (empty parts at the end left out).
std::string LinhasTerminal(const std::string& texto);

}  // namespace app
