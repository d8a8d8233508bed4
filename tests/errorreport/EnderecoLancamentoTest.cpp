// The throw address noted for each error: where the error came from, kept
// across other errors thrown and caught meanwhile and across rethrows, and
// unknown where there was no throw on this thread.
#include "errorreport/EnderecoLancamento.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using relatorioerro::EnderecoLancamento;

// Two distinct throw sites (kept out of line so each has its own address).
[[gnu::noinline]] void LancarA(int n) { throw std::runtime_error("A " + std::to_string(n)); }
[[gnu::noinline]] void LancarB(int n) { throw std::logic_error("B " + std::to_string(n)); }

template <class F>
std::exception_ptr Capturar(F&& lancar) {
    try {
        lancar();
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "nothing was thrown";
    return nullptr;
}

// The loaded image (executable or shared library) an address belongs to.
const void* Imagem(const void* endereco) {
    Dl_info info{};
    return ::dladdr(endereco, &info) != 0 ? info.dli_fbase : nullptr;
}

TEST(EnderecoLancamento, IsInTheThrowingCodeAndTheSameForTheSameSiteOnly) {
    const void* a1 = EnderecoLancamento(Capturar([] { LancarA(1); }));
    const void* a2 = EnderecoLancamento(Capturar([] { LancarA(2); }));
    const void* b = EnderecoLancamento(Capturar([] { LancarB(1); }));
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, b);
    // In this program's own code, not in the C++ runtime.
    EXPECT_EQ(Imagem(a1), Imagem(reinterpret_cast<const void*>(&LancarA)));
    EXPECT_NE(Imagem(a1), Imagem(reinterpret_cast<const void*>(&std::rethrow_exception)));
}

TEST(EnderecoLancamento, OtherErrorsThrownAndCaughtMeanwhileAndRethrowsKeepTheOriginalAddress) {
    const void* esperado = EnderecoLancamento(Capturar([] { LancarA(0); }));
    const void* outro = EnderecoLancamento(Capturar([] { LancarB(0); }));
    ASSERT_NE(esperado, nullptr);
    ASSERT_NE(outro, esperado);
    std::exception_ptr erro = Capturar([] {
        try {
            LancarA(1);
        } catch (...) {
            // A handler that deals with errors of its own before passing it on.
            for (int i = 0; i < 3; ++i) {
                try {
                    LancarB(i);
                } catch (const std::logic_error&) {
                }
            }
            throw;
        }
    });
    EXPECT_EQ(EnderecoLancamento(erro), esperado);
    // Passed on once more through an exception_ptr.
    std::exception_ptr deNovo = Capturar([&] { std::rethrow_exception(erro); });
    EXPECT_EQ(EnderecoLancamento(deNovo), esperado);
}

TEST(EnderecoLancamento, ErrorsThrownInsideTheCppLibraryAreNotedToo) {
    std::vector<int> v(2);
    std::exception_ptr erro = Capturar([&] { (void)v.at(5); });
    const void* endereco = EnderecoLancamento(erro);
    EXPECT_NE(endereco, nullptr);
    EXPECT_NE(Imagem(endereco), Imagem(reinterpret_cast<const void*>(&LancarA)));
}

TEST(EnderecoLancamento, IsUnknownWithoutAThrowOnThisThread) {
    EXPECT_EQ(EnderecoLancamento(nullptr), nullptr);
    EXPECT_EQ(EnderecoLancamento(std::make_exception_ptr(std::runtime_error("never thrown"))), nullptr);
    std::exception_ptr deOutraThread;
    std::thread([&] { deOutraThread = Capturar([] { LancarA(3); }); }).join();
    ASSERT_TRUE(deOutraThread);
    EXPECT_EQ(EnderecoLancamento(deOutraThread), nullptr);
}

TEST(EnderecoLancamento, AnErrorThrownLongAgoIsForgottenRatherThanMistaken) {
    std::exception_ptr antigo = Capturar([] { LancarA(0); });
    std::vector<std::exception_ptr> depois;  // kept alive: no memory reused
    for (int i = 0; i < 100; ++i) depois.push_back(Capturar([i] { LancarB(i); }));
    EXPECT_EQ(EnderecoLancamento(antigo), nullptr);
    EXPECT_NE(EnderecoLancamento(depois.back()), nullptr);
}

}  // namespace
