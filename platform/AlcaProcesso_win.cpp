#include "platform/AlcaProcesso.h"

#include <vector>

#include "platform/IniciarProcesso_win.h"
#include "platform/Windows_win.h"

namespace platform {

struct AlcaProcesso::Estado {
    long id = 0;
    win::Alca processo;
};

AlcaProcesso::AlcaProcesso(long id) : estado_(std::make_unique<Estado>()) {
    estado_->id = id;
    if (id > 0)
        estado_->processo = win::Alca(::OpenProcess(
            PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(id)));
    // A handle that is open keeps the identifier from being reused; a process
    // that already ended still has one until the last handle goes, so check.
    if (estado_->processo.valida() && ::WaitForSingleObject(estado_->processo.get(), 0) == WAIT_OBJECT_0)
        estado_->processo.fechar();
}

AlcaProcesso::~AlcaProcesso() = default;

bool AlcaProcesso::valida() const { return estado_->processo.valida(); }

// Windows always offers process handles.
bool AlcaProcesso::semSuporte() const { return false; }

namespace {

struct JanelasDoProcesso {
    DWORD id;
    std::vector<HWND> janelas;
};

BOOL CALLBACK anotarJanela(HWND janela, LPARAM dados) {
    auto* j = reinterpret_cast<JanelasDoProcesso*>(dados);
    DWORD dono = 0;
    ::GetWindowThreadProcessId(janela, &dono);
    if (dono == j->id) j->janelas.push_back(janela);
    return TRUE;
}

}  // namespace

bool AlcaProcesso::pedirFim() {
    if (!valida() || ::WaitForSingleObject(estado_->processo.get(), 0) == WAIT_OBJECT_0) return false;
    JanelasDoProcesso j{static_cast<DWORD>(estado_->id), {}};
    ::EnumWindows(anotarJanela, reinterpret_cast<LPARAM>(&j));
    win::pedirEncerramento(static_cast<DWORD>(estado_->id));
    for (HWND janela : j.janelas) ::PostMessageW(janela, WM_CLOSE, 0, 0);
    // Reaches a console program this program started in a process group of
    // its own that shares this process's console. Sent to any other id it
    // would reach every process of the console, this one included: those get
    // the shutdown event and the close alone, and a caller that must see
    // them end ends them by force (forcarFim) after its wait.
    if (win::grupoIniciado(static_cast<DWORD>(estado_->id)))
        ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(estado_->id));
    return true;
}

bool AlcaProcesso::forcarFim() {
    if (!valida() || ::WaitForSingleObject(estado_->processo.get(), 0) == WAIT_OBJECT_0) return false;
    return ::TerminateProcess(estado_->processo.get(), 1) != 0;
}

int AlcaProcesso::aguardarFim(int ms) {
    if (!valida()) return -1;
    return ::WaitForSingleObject(estado_->processo.get(), static_cast<DWORD>(ms < 0 ? 0 : ms)) == WAIT_OBJECT_0 ? 1 : 0;
}

std::string AlcaProcesso::executavel() const {
    if (!valida()) return {};
    std::wstring caminho(32768, L'\0');
    DWORD tamanho = static_cast<DWORD>(caminho.size());
    if (!::QueryFullProcessImageNameW(estado_->processo.get(), 0, caminho.data(), &tamanho)) return {};
    caminho.resize(tamanho);
    return win::estreito(caminho);
}

}  // namespace platform
