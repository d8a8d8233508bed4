#pragma once
// The hidden top-level window through which a display-less program hears the
// end of the session (see platform/SinalEncerramento.h): a console program
// gets no CTRL_LOGOFF_EVENT or CTRL_SHUTDOWN_EVENT, and the system's
// broadcasts reach top-level windows only (not message-only ones).
#include <atomic>
#include <thread>

#include "platform/Windows_win.h"

namespace platform::win {

// The window's class, by which a test finds it.
inline constexpr const wchar_t* kClasseJanelaFimSessao = L"VELTRAX-FimDeSessao";

// While it lives, a hidden window on a thread of its own: WM_ENDSESSION
// releases `pedidos` once (the semaphore of the shutdown requests, as Ctrl+C
// does) and holds the session's end, the reason "Sincronização em andamento"
// shown, until `fim` is set or kEsperaFimDeSessao has passed. `fim` (a
// manual-reset event) must be set before the object goes away.
class JanelaFimSessao {
public:
    JanelaFimSessao(HANDLE pedidos, HANDLE fim);
    ~JanelaFimSessao();
    JanelaFimSessao(const JanelaFimSessao&) = delete;
    JanelaFimSessao& operator=(const JanelaFimSessao&) = delete;

private:
    static LRESULT CALLBACK procedimento(HWND janela, UINT mensagem, WPARAM w, LPARAM l);
    void executar();

    HANDLE pedidos_;
    HANDLE fim_;
    Alca criada_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};  // set once the window exists, or could not
    std::atomic<HWND> janela_{nullptr};
    std::thread linha_;
};

}  // namespace platform::win
