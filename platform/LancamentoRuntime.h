#pragma once
// The C++ runtime's own __cxa_throw, for a replacement of it that notes
// where each exception was thrown and then hands over to the runtime.
#include <typeinfo>

namespace platform {

using FuncaoLancamento = void (*)(void*, std::type_info*, void (*)(void*));

// The runtime's __cxa_throw (the next definition after this program's own),
// or null when it cannot be found: the C++ runtime linked into the program
// itself rather than loaded as a library, as in a static Windows build,
// where the replacement has to be made by the linker (--wrap) instead.
FuncaoLancamento lancamentoDoRuntime();

}  // namespace platform
