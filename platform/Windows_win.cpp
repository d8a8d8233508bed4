#include "platform/Windows_win.h"

#include <sddl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform::win {

std::wstring largo(std::string_view texto) {
    if (texto.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0);
    std::wstring r(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), r.data(), n);
    return r;
}

std::string estreito(std::wstring_view texto) {
    if (texto.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string r(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), r.data(), n, nullptr, nullptr);
    return r;
}

namespace {

bool formaLongaOuDispositivo(const std::wstring& caminho) {
    return caminho.rfind(L"\\\\?\\", 0) == 0 || caminho.rfind(L"\\\\.\\", 0) == 0;
}

// MAX_PATH less the 8.3 name a folder must leave room for: the shortest
// limit among the file functions (CreateDirectoryW).
constexpr size_t kLimiteCurto = MAX_PATH - 12;

}  // namespace

std::wstring caminhoCompleto(const std::wstring& caminho) {
    if (caminho.empty() || formaLongaOuDispositivo(caminho)) return caminho;
    std::wstring completo(std::max<size_t>(caminho.size() + 1, MAX_PATH), L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(caminho.c_str(), static_cast<DWORD>(completo.size()), completo.data(), nullptr);
        if (n == 0) return caminho;
        if (n < completo.size()) {
            completo.resize(n);
            return completo;
        }
        completo.resize(n);  // n counts the terminating null here
    }
}

std::wstring formaLonga(const std::wstring& caminho) {
    if (formaLongaOuDispositivo(caminho)) return caminho;
    // The long form is taken as it is: separators, "." and ".." are
    // resolved before.
    const std::wstring completo = caminhoCompleto(caminho);
    if (completo.rfind(L"\\\\.\\", 0) == 0) return completo;  // a device ("NUL")
    if (completo.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + completo.substr(2);
    if (completo.size() < 2 || completo[1] != L':') return completo;
    return L"\\\\?\\" + completo;
}

std::wstring semFormaLonga(const std::wstring& caminho) {
    if (caminho.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + caminho.substr(8);
    if (caminho.rfind(L"\\\\?\\", 0) == 0) return caminho.substr(4);
    return caminho;
}

std::wstring caminhoArquivo(std::string_view texto) {
    std::wstring caminho = largo(texto);
    if (caminho.size() < kLimiteCurto && caminhoCompleto(caminho).size() < kLimiteCurto) return caminho;
    return formaLonga(caminho);
}

int errnoDe(DWORD erro) {
    switch (erro) {
        case ERROR_SUCCESS: return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MARKED_INVALID:
        case ERROR_BAD_FORMAT: return ENOEXEC;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_SID:
        case ERROR_INVALID_PARAMETER: return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_INVALID_HANDLE: return EBADF;
        case ERROR_NOT_SUPPORTED:
        case ERROR_CALL_NOT_IMPLEMENTED: return ENOSYS;
        case ERROR_OPERATION_ABORTED: return ECANCELED;
        default: return EIO;
    }
}

int ultimoErro() { return errnoDe(::GetLastError()); }

std::wstring nomeEventoEncerramento(DWORD id) { return L"Local\\VELTRAX-encerrar-" + std::to_wstring(id); }

bool pedirEncerramento(DWORD id) {
    Alca evento(::OpenEventW(EVENT_MODIFY_STATE, FALSE, nomeEventoEncerramento(id).c_str()));
    return evento.valida() && ::SetEvent(evento.get());
}

std::wstring sidDoUsuario() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    Alca alca(token);
    DWORD tamanho = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &tamanho);
    std::vector<unsigned char> dados(tamanho);
    if (tamanho == 0 || !::GetTokenInformation(token, TokenUser, dados.data(), tamanho, &tamanho)) return {};
    LPWSTR texto = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(dados.data())->User.Sid, &texto)) return {};
    std::wstring sid = texto;
    ::LocalFree(texto);
    return sid;
}

SegurancaPrivada::SegurancaPrivada(bool pasta, const std::wstring& sid) {
    if (sid.empty()) {
        erro_ = EACCES;
        return;
    }
    // D:P = a protected access list (nothing inherited from above); one
    // entry allowing all access (FA) to the user; OICI = inherited by the
    // files and folders created inside a folder.
    const std::wstring sddl = std::wstring(L"D:P(A;") + (pasta ? L"OICI" : L"") + L";FA;;;" + sid + L")";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descritor_, nullptr)) {
        descritor_ = nullptr;
        erro_ = ultimoErro();
        if (erro_ == 0) erro_ = EINVAL;
        return;
    }
    atributos_.nLength = sizeof atributos_;
    atributos_.lpSecurityDescriptor = descritor_;
    atributos_.bInheritHandle = FALSE;
}

SegurancaPrivada::~SegurancaPrivada() {
    if (descritor_) ::LocalFree(descritor_);
}

}  // namespace platform::win
