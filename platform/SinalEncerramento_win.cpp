#include "platform/SinalEncerramento.h"

#include <atomic>
#include <thread>

#include "platform/JanelaFimSessao_win.h"
#include "platform/SinalEncerramento_win.h"

namespace platform {
namespace {

// A semaphore counts the console's requests: one release per request, one
// wait per call of the listener's action, so none is lost between the
// handler's installation and the listener's start.
HANDLE semaforoPedidos() {
    static const HANDLE semaforo = ::CreateSemaphoreW(nullptr, 0, 1 << 20, nullptr);
    return semaforo;
}

// The named event other programs set to ask this one to end (a program
// without a console hears no Ctrl+Break); created with the process's first
// listening, kept until it ends.
HANDLE eventoPedidos() {
    static const HANDLE evento =
        ::CreateEventW(nullptr, FALSE, FALSE, win::nomeEventoEncerramento(::GetCurrentProcessId()).c_str());
    return evento;
}

// The process the requests go to (encaminharPedidos), or 0; the requests
// heard for it and not yet delivered.
std::atomic<DWORD> gDestino{0};
std::atomic<int> gPendentes{0};

BOOL WINAPI aoPedido(DWORD tipo) {
    // Standing in for another process: that one hears the console itself.
    const bool encaminhando = gDestino != 0;
    switch (tipo) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (!encaminhando) ::ReleaseSemaphore(semaforoPedidos(), 1, nullptr);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The system ends the process once this handler returns: it
            // waits here (within the system's own grace time) while the
            // listener's action and the run stop in order, or the process
            // it stands in for ends.
            if (!encaminhando) ::ReleaseSemaphore(semaforoPedidos(), 1, nullptr);
            ::Sleep(INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

struct OuvinteEncerramento::Estado {
    win::Alca parar{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread ouvinte;
    std::unique_ptr<win::JanelaFimSessao> janela;  // the display-less modes' end of session
};

namespace win {

void encaminharPedidos(DWORD id) {
    semaforoPedidos();
    eventoPedidos();
    gDestino = id;
}

void aguardarEncaminhando(HANDLE processo) {
    HANDLE espera[3] = {processo};
    DWORD n = 1;
    for (HANDLE h : {semaforoPedidos(), eventoPedidos()})
        if (h) espera[n++] = h;
    for (;;) {
        const DWORD r = ::WaitForMultipleObjects(n, espera, FALSE, 100);
        if (r == WAIT_OBJECT_0) return;
        if (r == WAIT_FAILED) {
            ::WaitForSingleObject(processo, INFINITE);
            return;
        }
        if (r > WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + n) ++gPendentes;
        // The process listens once its start has made its shutdown event:
        // until then what arrived waits here.
        if (gPendentes > 0 && pedirEncerramento(gDestino)) gPendentes = 0;
    }
}

}  // namespace win

void bloquearSinaisEncerramento() {
    semaforoPedidos();
    eventoPedidos();
    ::SetConsoleCtrlHandler(aoPedido, TRUE);
}

void ignorarSaidaFechada() {}

OuvinteEncerramento::OuvinteEncerramento(std::function<void()> acao)
    : estado_(std::make_unique<Estado>()) {
    bloquearSinaisEncerramento();
    Estado& e = *estado_;
    if (!e.parar.valida() || !semaforoPedidos() || !eventoPedidos()) return;
    e.janela = std::make_unique<win::JanelaFimSessao>(semaforoPedidos(), e.parar.get());
    e.ouvinte = std::thread([&e, acao = std::move(acao)] {
        const HANDLE espera[3] = {e.parar.get(), semaforoPedidos(), eventoPedidos()};
        for (;;) {
            const DWORD r = ::WaitForMultipleObjects(3, espera, FALSE, INFINITE);
            if (r != WAIT_OBJECT_0 + 1 && r != WAIT_OBJECT_0 + 2) return;
            if (gDestino != 0)
                ++gPendentes;  // delivered by aguardarEncaminhando
            else
                acao();
        }
    });
}

OuvinteEncerramento::~OuvinteEncerramento() {
    Estado& e = *estado_;
    // Also lets a session's end held by the window go on.
    if (e.parar.valida()) ::SetEvent(e.parar.get());
    e.janela.reset();
    if (e.ouvinte.joinable()) e.ouvinte.join();
}

}  // namespace platform
