/*
 * Runs a hidden top-level window on a thread of its own so the process hears the end of the
 * session. The constructor starts the thread. The thread registers the window class once per
 * process and creates the window with the object as its creation parameter. It then sets `criada_`
 * whether or not that worked. The window procedure reads the object back from the window's user
 * data, holds the session's end on WM_QUERYENDSESSION, and on WM_ENDSESSION releases `pedidos_`
 * and waits on `fim_`. The destructor waits for `criada_` before posting WM_CLOSE, then joins the
 * thread.
 */
#include "platform/JanelaFimSessao_win.h"

#include <mutex>

#include "platform/SinalEncerramento.h"

namespace platform::win {
namespace {

// What the system shows as the reason the end of the session waits (not a
// run-log line).
constexpr const wchar_t* kTextoBloqueio = L"Sincronização em andamento";

// call_once keeps registration to one attempt even when several objects start threads at once; a
// failed registration stays 0, and every later window creation is skipped.
ATOM registrarClasse(WNDPROC procedimento) {
    static ATOM classe = 0;
    static std::once_flag uma;
    std::call_once(uma, [&] {
        WNDCLASSW c{};
        c.lpfnWndProc = procedimento;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.lpszClassName = kClasseJanelaFimSessao;
        classe = ::RegisterClassW(&c);
    });
    return classe;
}

}  // namespace

JanelaFimSessao::JanelaFimSessao(HANDLE pedidos, HANDLE fim) : pedidos_(pedidos), fim_(fim) {
    linha_ = std::thread([this] { executar(); });
}

JanelaFimSessao::~JanelaFimSessao() {
    ::WaitForSingleObject(criada_.get(), INFINITE);
    if (HWND janela = janela_.load()) ::PostMessageW(janela, WM_CLOSE, 0, 0);
    linha_.join();
}

void JanelaFimSessao::executar() {
    HWND janela = nullptr;
    if (registrarClasse(procedimento))
        // Top-level (no parent) and never shown: only such windows get the
        // session's broadcasts.
        janela = ::CreateWindowExW(0, kClasseJanelaFimSessao, L"VELTRAX Integrador", WS_OVERLAPPED, 0, 0, 0, 0,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    janela_ = janela;
    ::SetEvent(criada_.get());
    // With no window the thread ends here, so the destructor finds `janela_` null and joins
    // without posting.
    if (!janela) return;
    MSG mensagem;
    while (::GetMessageW(&mensagem, nullptr, 0, 0) > 0) ::DispatchMessageW(&mensagem);
}

LRESULT CALLBACK JanelaFimSessao::procedimento(HWND janela, UINT mensagem, WPARAM w, LPARAM l) {
    if (mensagem == WM_NCCREATE)
        ::SetWindowLongPtrW(janela, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    // Messages that come before WM_NCCREATE find no pointer in the user data, so `estado` may be
    // null.
    auto* estado = reinterpret_cast<JanelaFimSessao*>(::GetWindowLongPtrW(janela, GWLP_USERDATA));
    switch (mensagem) {
        case WM_QUERYENDSESSION:
            // The session may end; the system shows the reason while the
            // end waits for this window below.
            ::ShutdownBlockReasonCreate(janela, kTextoBloqueio);
            return TRUE;
        case WM_ENDSESSION:
            // A zero `w` means the end was called off, so only the shown reason is removed.
            if (w && estado) {
                ::ReleaseSemaphore(estado->pedidos_, 1, nullptr);
                const auto espera = std::chrono::milliseconds(kEsperaFimDeSessao).count();
                ::WaitForSingleObject(estado->fim_, static_cast<DWORD>(espera));
            }
            ::ShutdownBlockReasonDestroy(janela);
            return 0;
        case WM_CLOSE:
            ::DestroyWindow(janela);
            return 0;
        // The quit message makes GetMessageW return 0, ending the loop in executar and so the
        // thread.
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(janela, mensagem, w, l);
    }
}

}  // namespace platform::win
