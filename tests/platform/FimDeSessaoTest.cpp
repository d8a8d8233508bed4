// The end of the session on Windows: the hidden window of the listener
// turns WM_ENDSESSION into a shutdown request and holds the session's end
// until the listener goes away. (Windows only: on
// Linux the end of a session is a SIGTERM, heard as any other.) Under wine
// the messages are sent by the test itself, as the system would send them
// (wine's ShutdownBlockReasonCreate does nothing); the tests' wine prefix uses
// wine's null graphics driver, which makes windows without a display.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/JanelaFimSessao_win.h"
#include "platform/SinalEncerramento.h"
#include "support/Esperar.h"

namespace {

using namespace std::chrono_literals;

// The hidden window of this process, waiting up to `limite` for it.
HWND JanelaDesteProcesso(std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        for (HWND j = ::FindWindowExW(nullptr, nullptr, platform::win::kClasseJanelaFimSessao, nullptr); j;
             j = ::FindWindowExW(nullptr, j, platform::win::kClasseJanelaFimSessao, nullptr)) {
            DWORD dono = 0;
            ::GetWindowThreadProcessId(j, &dono);
            if (dono == ::GetCurrentProcessId()) return j;
        }
        if (std::chrono::steady_clock::now() >= fim) return nullptr;
        std::this_thread::sleep_for(20ms);
    }
}

// Whether this machine makes windows at all (a wine prefix without a
// graphics driver does not).
bool FazJanelas() {
    HWND j = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (j) ::DestroyWindow(j);
    return j != nullptr;
}

using testsupport::Dentro;

TEST(FimDeSessao, TheHiddenWindowTurnsTheSessionsEndIntoARequestAndHoldsItUntilTheRunEnds) {
    if (!FazJanelas()) GTEST_SKIP() << "no window can be made here (wine without a graphics driver)";
    std::atomic<int> pedidos{0};
    std::optional<platform::OuvinteEncerramento> ouvinte;
    ouvinte.emplace([&] { ++pedidos; });
    const HWND janela = JanelaDesteProcesso(20s);
    ASSERT_NE(janela, nullptr);
    EXPECT_FALSE(::IsWindowVisible(janela));
    EXPECT_EQ(::GetParent(janela), nullptr);

    // The question asks nothing and lets the session end; a cancelled end
    // asks nothing either.
    DWORD_PTR resposta = 0;
    ASSERT_TRUE(::SendMessageTimeoutW(janela, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 5000, &resposta));
    EXPECT_EQ(resposta, static_cast<DWORD_PTR>(TRUE));
    ASSERT_TRUE(::SendMessageTimeoutW(janela, WM_ENDSESSION, FALSE, 0, SMTO_BLOCK, 5000, &resposta));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(pedidos, 0);

    // The end: one request, as Ctrl+C makes, and the window holds the end
    // while the run goes on.
    std::atomic<bool> respondeu{false};
    std::thread sessao([&] {
        DWORD_PTR r = 0;
        ::SendMessageTimeoutW(janela, WM_ENDSESSION, TRUE, 0, SMTO_BLOCK, 60000, &r);
        respondeu = true;
    });
    EXPECT_TRUE(Dentro(10s, [&] { return pedidos == 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(respondeu);
    ouvinte.reset();  // the run has ended
    EXPECT_TRUE(Dentro(10s, [&] { return respondeu.load(); }));
    sessao.join();
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(JanelaDesteProcesso(0ms), nullptr);
}

}  // namespace
