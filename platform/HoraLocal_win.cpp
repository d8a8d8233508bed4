#include "platform/HoraLocal.h"

namespace platform {

std::tm horaLocal(std::time_t t) {
    std::tm local{};
    ::localtime_s(&local, &t);
    return local;
}

long deslocamentoUtc(std::time_t t) {
    // The local clock read as if it were UTC, minus the instant itself.
    std::tm local = horaLocal(t);
    return static_cast<long>(::_mkgmtime(&local) - t);
}

}  // namespace platform
