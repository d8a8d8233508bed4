#include "platform/HoraLocal.h"

namespace platform {

std::tm horaLocal(std::time_t t) {
    std::tm local{};
    ::localtime_s(&local, &t);
    return local;
}

}  // namespace platform
