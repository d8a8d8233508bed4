#include "errorreport/EnderecoLancamento.h"

#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "platform/LancamentoRuntime.h"

namespace relatorioerro {
namespace {

struct Lancamento {
    const void* objeto;
    const std::type_info* tipo;
    const void* endereco;
};

// The last throws of this thread, oldest overwritten first. More than one is
// kept because handlers often throw and catch errors of their own (clean-up,
// logging) between the original throw and the report.
constexpr unsigned kLembrados = 16;
thread_local Lancamento tLancamentos[kLembrados];
thread_local unsigned tProximo;

platform::FuncaoLancamento ThrowDoRuntime() {
    static const platform::FuncaoLancamento original = platform::lancamentoDoRuntime();
    return original;
}

void Anotar(void* objeto, const std::type_info* tipo, const void* endereco) noexcept {
    tLancamentos[tProximo % kLembrados] = {objeto, tipo, endereco};
    ++tProximo;
}

}  // namespace

const void* EnderecoLancamento(const std::exception_ptr& erro) noexcept {
    if (!erro) return nullptr;
    // The C++ library's exception_ptr is one pointer to the thrown object (a
    // fixed part of its ABI); it is the object __cxa_throw received.
    static_assert(sizeof(std::exception_ptr) == sizeof(void*));
    const void* objeto = nullptr;
    std::memcpy(&objeto, static_cast<const void*>(&erro), sizeof objeto);
    const std::type_info* tipo = erro.__cxa_exception_type();
    // Newest first: an object's memory can be reused by a later error.
    for (unsigned i = 1; i <= kLembrados && i <= tProximo; ++i) {
        const Lancamento& l = tLancamentos[(tProximo - i) % kLembrados];
        if (l.objeto == objeto) return tipo && l.tipo && *tipo == *l.tipo ? l.endereco : nullptr;
    }
    return nullptr;
}

}  // namespace relatorioerro

// Called by every `throw` expression in place of the runtime's own.
namespace __cxxabiv1 {
extern "C" [[noreturn]] void __cxa_throw(void* objeto, std::type_info* tipo, void (*destruidor)(void*)) {
    // One byte back from the return address: inside the call instruction, so
    // a symboliser (addr2line) names the line of the throw, not the next one.
    relatorioerro::Anotar(objeto, tipo, static_cast<const char*>(__builtin_return_address(0)) - 1);
    const auto original = relatorioerro::ThrowDoRuntime();
    if (!original) std::abort();  // no C++ runtime behind this one: cannot throw at all
    original(objeto, tipo, destruidor);
    __builtin_unreachable();
}
}  // namespace __cxxabiv1
