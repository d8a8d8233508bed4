/*
 * Converts instants with reentrant localtime_r and takes the UTC offset from its tm_gmtoff field.
 */
#include "platform/HoraLocal.h"

namespace platform {

std::tm horaLocal(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

long deslocamentoUtc(std::time_t t) { return horaLocal(t).tm_gmtoff; }

}  // namespace platform
