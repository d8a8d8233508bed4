#pragma once
// The local time of an instant, in the system's time zone (TZ on Linux).
#include <ctime>

namespace platform {

// The broken-down local time of `t`; safe from any thread.
std::tm horaLocal(std::time_t t);

}  // namespace platform
