#include "platform/Reexecutar.h"

#include <cstdio>

#include "platform/IniciarProcesso_win.h"
#include "platform/Windows_win.h"

#include <shellapi.h>

#include <vector>

namespace platform {

// Windows cannot put another program in place of a running process: the
// program is started with this process's own arguments, standard handles,
// environment and folder, waited for, and this process ends with its exit
// code (its process id is not kept).
int reexecutar(const std::string& programa) {
    int n = 0;
    LPWSTR* lista = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> argumentos;
    for (int i = 1; lista && i < n; ++i) argumentos.push_back(win::estreito(lista[i]));
    if (lista) ::LocalFree(lista);
    const std::wstring caminho = win::largo(programa);
    std::wstring linha = win::linhaDeComando(caminho, argumentos);
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    std::fflush(nullptr);
    if (!::CreateProcessW(caminho.c_str(), linha.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &inicio, &info))
        return win::ultimoErro();
    ::CloseHandle(info.hThread);
    ::WaitForSingleObject(info.hProcess, INFINITE);
    DWORD codigo = 1;
    ::GetExitCodeProcess(info.hProcess, &codigo);
    ::ExitProcess(codigo);
}

}  // namespace platform
