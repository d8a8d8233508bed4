#pragma once
// The local time of an instant, in the system's time zone (TZ on Linux).
#include <ctime>

namespace platform {

// The broken-down local time of `t`; safe from any thread.
std::tm horaLocal(std::time_t t);

// Seconds east of UTC of the local time at `t`, daylight saving time
// included (negative west of Greenwich).
long deslocamentoUtc(std::time_t t);

}  // namespace platform
