#pragma once
// Waiting, in a test, for what another process or thread brings about. Header
// only: the Windows tests use it as well as the Linux ones.
#include <chrono>
#include <thread>

namespace testsupport {

// Whether `condicao` holds within `limite`, asked every `intervalo`.
template <typename F>
bool Dentro(std::chrono::milliseconds limite, F condicao,
            std::chrono::milliseconds intervalo = std::chrono::milliseconds(20)) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > fim) return false;
        std::this_thread::sleep_for(intervalo);
    }
    return true;
}

}  // namespace testsupport
