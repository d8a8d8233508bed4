#pragma once
// What every Windows implementation of this folder shares: paths and texts
// are UTF-8 inside the program and UTF-16 at the Windows API, errors are
// reported as errno values as on the other systems, and handles are closed on
// every path.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace platform::win {

// UTF-8 to UTF-16 and back (invalid sequences become U+FFFD).
std::wstring largo(std::string_view texto);
std::string estreito(std::wstring_view texto);

// A path as the Windows file functions take it: UTF-16, and a path whose
// full form reaches MAX_PATH made full and given the long-path form
// ("\\?\C:\..." or "\\?\UNC\server\..."), without which those functions
// refuse it unless the program's manifest declares it long-path aware.
std::wstring caminhoArquivo(std::string_view texto);
// `caminho` made full (GetFullPathNameW: relative to the current folder,
// separators, "." and ".." resolved), in its usual form.
std::wstring caminhoCompleto(const std::wstring& caminho);
// The full long-path form of `caminho`, whatever its length (a path already
// in that form or a device path "\\.\..." stays as it is).
std::wstring formaLonga(const std::wstring& caminho);
// `caminho` without the long-path form's prefix ("\\?\UNC\" becomes "\\").
std::wstring semFormaLonga(const std::wstring& caminho);

// Gives the file `de` the name `para`, replacing a file of that name: first
// by a rename of POSIX semantics, which replaces also a file other programs
// hold open sharing delete (Windows 10 1607 and later, on NTFS), else by
// MoveFileExW; a replacement refused because the old file is in use (a
// reader that does not share delete, another rename of the same name under
// way) is tried again for up to kEsperaEmUso. With `duravel` the new name
// is on disk when the call returns (the file's buffers flushed after the
// rename, or MOVEFILE_WRITE_THROUGH). Returns 0 or the errno of the failure.
inline constexpr DWORD kEsperaEmUso = 2000;  // milliseconds
int renomearSubstituindo(const std::wstring& de, const std::wstring& para, bool duravel);

// The errno value closest to a Windows error code (EIO for the rest).
int errnoDe(DWORD erro);
// errnoDe(GetLastError()).
int ultimoErro();

// A handle closed when the object goes away; INVALID_HANDLE_VALUE and null
// both mean "none".
class Alca {
public:
    explicit Alca(HANDLE h = nullptr) : h_(h) {}
    ~Alca() { fechar(); }
    Alca(Alca&& o) noexcept : h_(o.soltar()) {}
    Alca& operator=(Alca&& o) noexcept {
        if (this != &o) {
            fechar();
            h_ = o.soltar();
        }
        return *this;
    }
    Alca(const Alca&) = delete;
    Alca& operator=(const Alca&) = delete;

    HANDLE get() const { return h_; }
    bool valida() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    HANDLE soltar() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void fechar() {
        if (valida()) ::CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_;
};

// The textual SID of the user this process runs as ("S-1-5-21-..."), or empty.
std::wstring sidDoUsuario();

// A security descriptor whose access list grants everything to the user
// `sid` (by default the one this process runs as) and nobody else (nothing
// inherited from the folder above; for a folder, what is created in it
// inherits the same list). Released when the object goes away.
// `atributos()` is null when the descriptor could not be built, and erro()
// then says why: a private file or folder must then not be created at all
// (with null attributes it would get the folder's inherited access).
class SegurancaPrivada {
public:
    explicit SegurancaPrivada(bool pasta, const std::wstring& sid = sidDoUsuario());
    ~SegurancaPrivada();
    SegurancaPrivada(const SegurancaPrivada&) = delete;
    SegurancaPrivada& operator=(const SegurancaPrivada&) = delete;
    SECURITY_ATTRIBUTES* atributos() { return descritor_ ? &atributos_ : nullptr; }
    // 0, or the errno of the failure (EACCES: the user is unknown).
    int erro() const { return erro_; }

private:
    PSECURITY_DESCRIPTOR descritor_ = nullptr;
    SECURITY_ATTRIBUTES atributos_{};
    int erro_ = 0;
};

// The name of the event through which the process `id` hears a shutdown
// request when it listens for one (OuvinteEncerramento): a program without
// a console, or not sharing one with the asker, gets no Ctrl+Break.
std::wstring nomeEventoEncerramento(DWORD id);
// Sets that event of the process `id`; false when it listens for none.
bool pedirEncerramento(DWORD id);


}  // namespace platform::win
