/*
 * Windows process list from a Toolhelp snapshot. Each process is opened, and its path is read
 * through that handle with QueryFullProcessImageNameW. A process that cannot be opened, has ended
 * or has no readable path is left out. executaArquivo leaves the path comparison to mesmoCaminho.
 */
#include "platform/Processos.h"

#include "platform/Caminhos.h"
#include "platform/Windows_win.h"

#include <tlhelp32.h>

#include <system_error>

namespace platform {
namespace {

// The executable's path read through the process's own handle.
std::string executavelPelaAlca(HANDLE processo) {
    std::wstring caminho(32768, L'\0');
    DWORD tamanho = static_cast<DWORD>(caminho.size());
    if (!::QueryFullProcessImageNameW(processo, 0, caminho.data(), &tamanho)) return {};
    // On return `tamanho` holds the characters written, not counting the terminating null.
    caminho.resize(tamanho);
    return win::estreito(caminho);
}

}  // namespace

std::vector<ProcessoEmExecucao> listarProcessos(const std::string& /*pastaProc*/) {
    win::Alca lista(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!lista.valida())
        throw std::system_error(win::ultimoErro(), std::generic_category(), "CreateToolhelp32Snapshot");
    std::vector<ProcessoEmExecucao> processos;
    PROCESSENTRY32W entrada{};
    entrada.dwSize = sizeof entrada;
    for (BOOL ha = ::Process32FirstW(lista.get(), &entrada); ha; ha = ::Process32NextW(lista.get(), &entrada)) {
        if (entrada.th32ProcessID == 0) continue;  // the idle process
        // The handle holds the identifier while the path is read: the pair
        // belongs to one process, the one still running now.
        win::Alca processo(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entrada.th32ProcessID));
        // A process that has ended can still be opened while its handle is held elsewhere; a wait
        // that returns at once as signalled shows it ended.
        if (!processo.valida() || ::WaitForSingleObject(processo.get(), 0) == WAIT_OBJECT_0) continue;
        std::string caminho = executavelPelaAlca(processo.get());
        if (caminho.empty()) continue;
        processos.push_back({static_cast<long>(entrada.th32ProcessID), std::move(caminho)});
    }
    return processos;
}

bool executaArquivo(const std::string& executavel, const std::string& arquivo) {
    // An empty path on either side never matches, so a path that could not be read matches
    // nothing.
    return !arquivo.empty() && !executavel.empty() && mesmoCaminho(executavel, arquivo);
}

std::string executavelDoProcesso(long id) {
    if (id <= 0) return {};
    win::Alca processo(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(id)));
    // The same checks as the listing: no handle, or an ended process, gives an empty path.
    if (!processo.valida() || ::WaitForSingleObject(processo.get(), 0) == WAIT_OBJECT_0) return {};
    return executavelPelaAlca(processo.get());
}

}  // namespace platform
