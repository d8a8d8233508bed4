#include "platform/Renomear.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/Windows_win.h"

namespace platform {
namespace win {
namespace {

// FILE_RENAME_INFO as Windows 10 1607 defines it (a DWORD of flags where the
// older form has a BOOLEAN), the class that takes it and its two flags:
// mingw declares them only for newer _WIN32_WINNT targets than its default.
struct InformacaoRenomear {
    DWORD marcas;
    HANDLE pasta;
    DWORD tamanhoNome;  // in bytes, without the terminating null
    WCHAR nome[1];
};
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kSubstituirSeExistir = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
constexpr DWORD kSemanticaPosix = 0x2;       // FILE_RENAME_FLAG_POSIX_SEMANTICS

// The rename of POSIX semantics through a handle on `de`: 0, or the Windows
// error (ERROR_INVALID_PARAMETER where the system or the file system lacks it).
DWORD renomearPosix(const std::wstring& de, const std::wstring& para, bool duravel) {
    Alca arquivo(::CreateFileW(de.c_str(), DELETE | SYNCHRONIZE | (duravel ? GENERIC_WRITE : 0),
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!arquivo.valida()) return ::GetLastError();
    const std::wstring destino = formaLonga(para);
    const size_t bytes = destino.size() * sizeof(WCHAR);
    std::vector<unsigned char> dados(offsetof(InformacaoRenomear, nome) + bytes + sizeof(WCHAR), 0);
    auto* info = reinterpret_cast<InformacaoRenomear*>(dados.data());
    info->marcas = kSubstituirSeExistir | kSemanticaPosix;
    info->tamanhoNome = static_cast<DWORD>(bytes);
    std::memcpy(info->nome, destino.data(), bytes);
    if (!::SetFileInformationByHandle(arquivo.get(), kFileRenameInfoEx, info, static_cast<DWORD>(dados.size())))
        return ::GetLastError();
    // The rename is in the file system's log; the flush puts the log on disk.
    if (duravel && !::FlushFileBuffers(arquivo.get())) return ::GetLastError();
    return ERROR_SUCCESS;
}

bool emUso(DWORD erro) {
    return erro == ERROR_ACCESS_DENIED || erro == ERROR_SHARING_VIOLATION || erro == ERROR_LOCK_VIOLATION;
}

}  // namespace

int renomearSubstituindo(const std::wstring& de, const std::wstring& para, bool duravel) {
    const ULONGLONG limite = ::GetTickCount64() + kEsperaEmUso;
    DWORD pausa = 5;
    for (;;) {
        if (renomearPosix(de, para, duravel) == ERROR_SUCCESS) return 0;
        // Whatever kept the rename of POSIX semantics from working (lacking
        // here, or the old file in use), the classic rename says why.
        const DWORD marcas = MOVEFILE_REPLACE_EXISTING | (duravel ? MOVEFILE_WRITE_THROUGH : 0);
        if (::MoveFileExW(de.c_str(), para.c_str(), marcas)) return 0;
        const DWORD erro = ::GetLastError();
        if (!emUso(erro) || ::GetTickCount64() >= limite) return errnoDe(erro);
        ::Sleep(pausa);
        pausa = std::min<DWORD>(pausa * 2, 100);
    }
}

}  // namespace win

namespace {

// The file's data on disk (its buffers flushed through a handle that may write).
int gravarNoDisco(const std::wstring& arquivo) {
    win::Alca a(::CreateFileW(arquivo.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!a.valida()) return win::ultimoErro();
    if (!::FlushFileBuffers(a.get())) return win::ultimoErro();
    return 0;
}

// Renames the file of a running program, replacing a file of the new name
// that no program runs from. Nothing may open a running program's file for
// writing (ERROR_SHARING_VIOLATION), so neither its buffers nor the rename
// of POSIX semantics can be flushed through a handle on it: MoveFileExW
// writes the rename through instead.
int renomearProgramaEmExecucao(const std::wstring& de, const std::wstring& para) {
    if (::MoveFileExW(de.c_str(), para.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    return win::ultimoErro();
}

}  // namespace

int renomearDuravel(const std::string& de, const std::string& para) {
    const std::wstring origem = win::caminhoArquivo(de);
    if (int erro = gravarNoDisco(origem)) return erro;
    return win::renomearSubstituindo(origem, win::caminhoArquivo(para), true);
}

int substituirProgramaEmUso(const std::string& de, const std::string& para) {
    // A file no program runs from any more is replaced in one step, leaving
    // no instant without a file of that name.
    if (int erro = renomearDuravel(de, para); erro != EACCES) return erro;
    const std::wstring origem = win::caminhoArquivo(de), destino = win::caminhoArquivo(para);
    const std::wstring aparte = win::caminhoArquivo(para + kSufixoProgramaSubstituido);
    // The new file whole on disk before the running program is touched: a
    // missing or unwritable one leaves everything as it was.
    if (int erro = gravarNoDisco(origem)) return erro;
    if (int erro = renomearProgramaEmExecucao(destino, aparte)) return erro;
    if (int erro = win::renomearSubstituindo(origem, destino, true)) {
        renomearProgramaEmExecucao(aparte, destino);
        return erro;
    }
    ::DeleteFileW(aparte.c_str());  // refused while the program runs
    return 0;
}

}  // namespace platform
