#pragma once
// Where an exception was raised: the program replaces the C++ runtime's
// __cxa_throw (the function every `throw` expression calls) with a thin one
// that notes, per thread, the thrown object, its type and the code address
// the throw came from, then hands over to the runtime's own __cxa_throw.
// The replacement is part of every program that links this library and
// throws; it changes nothing else about throwing or catching.
//
// The address is the return address of the call into __cxa_throw less one:
// a byte of that call instruction in the function that raised the error, the
// address that debuggers and addr2line map to the line of the throw. It is
// the address in this run (the program is loaded at a random place).
// Throws inside shared libraries (the C++ library's own std::__throw_*, Qt)
// are noted too when they call __cxa_throw through the dynamic linker.
//
// Not noted: errors made with std::make_exception_ptr (never thrown),
// rethrows (`throw;`, std::rethrow_exception keep the first address), and
// throws on other threads than the one asking.
//
// Thread safety: any thread; each thread sees only its own throws.
#include <exception>

namespace relatorioerro {

// The code address at which `erro` was thrown on this thread, or nullptr when
// unknown (not thrown here, or more than the last few throws of this thread
// ago, or a null `erro`).
const void* EnderecoLancamento(const std::exception_ptr& erro) noexcept;

}  // namespace relatorioerro
