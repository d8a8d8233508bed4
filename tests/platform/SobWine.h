#pragma once
// Whether the Windows tests run under wine, which lacks a few behaviours of
// Windows: a test that needs one says which and is skipped there.
#ifdef _WIN32
#include <windows.h>
#endif

namespace testsupport {

inline bool SobWine() {
#ifdef _WIN32
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

}  // namespace testsupport
