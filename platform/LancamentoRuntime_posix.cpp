/*
 * Looks up the next __cxa_throw after this program's own, or gives null.
 */
#include "platform/LancamentoRuntime.h"

#include <dlfcn.h>

namespace platform {

FuncaoLancamento lancamentoDoRuntime() {
    return reinterpret_cast<FuncaoLancamento>(::dlsym(RTLD_NEXT, "__cxa_throw"));
}

}  // namespace platform
