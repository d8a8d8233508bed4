#include "platform/LancamentoRuntime.h"

#include "platform/Windows_win.h"

namespace platform {

FuncaoLancamento lancamentoDoRuntime() {
    // The C++ runtime as mingw-w64 ships it as a library.
    HMODULE runtime = ::GetModuleHandleW(L"libstdc++-6.dll");
    if (!runtime) return nullptr;
    return reinterpret_cast<FuncaoLancamento>(reinterpret_cast<void*>(::GetProcAddress(runtime, "__cxa_throw")));
}

}  // namespace platform
