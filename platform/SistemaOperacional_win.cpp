#include "platform/SistemaOperacional.h"

#include "platform/Windows_win.h"

namespace platform {
namespace {

// The product name in the registry ("Windows 10 Pro"), or empty.
std::string nomeNoRegistro() {
    wchar_t nome[256];
    DWORD tamanho = sizeof nome;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName",
                       RRF_RT_REG_SZ, nullptr, nome, &tamanho) != ERROR_SUCCESS)
        return {};
    return win::estreito(nome);
}

}  // namespace

// RtlGetVersion gives the real version whatever compatibility the program's
// manifest declares (GetVersionEx would answer with the manifest's).
InformacaoSistema lerInformacaoSistema() {
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    InformacaoSistema info;
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    auto versao = ntdll ? reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion"))) : nullptr;
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (!versao || versao(&v) != 0) return info;
    info.nomeProduto = nomeProdutoWindows(nomeNoRegistro(), v.dwBuildNumber);
    info.numeroVersao = std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) + "." +
                        std::to_string(v.dwBuildNumber);
    return info;
}

}  // namespace platform
