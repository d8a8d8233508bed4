#pragma once
// Files and folders where the standard library does not say enough: folders
// and files private to the user the program runs as, a file's data put on
// disk, whether a folder takes new files, whether a file may be run.
//
// "Private": on Linux modes 0700 (folders) and 0600 (files); on Windows an
// access list that grants the current user everything and nobody else
// anything, inherited by what a private folder holds. When that list cannot
// be made (the user cannot be identified), nothing private is created: the
// call fails with the reason rather than leave the folder's access on it.
//
// Every function returns 0 or an errno value, never throws, and may be called
// from any thread.
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Creates the folder `pasta` (its parent must exist) private to this user.
// EEXIST when the name is taken; an existing folder keeps its modes.
int criarPastaPrivada(const std::string& pasta);

// Appends `texto` to the file `caminho` in one write, creating it private to
// this user when missing. Lines appended by several processes at once are
// never mixed.
int acrescentarArquivoPrivado(const std::string& caminho, std::string_view texto);

// Puts the data of the file `caminho` on disk; with `pasta`, the names in the
// folder `caminho` (Linux: fsync of the folder). On Windows, which has no
// flush of a folder's names, `pasta` does nothing and returns 0: a rename
// that must be durable goes through renomearDuravel (platform/Renomear.h).
int sincronizarNoDisco(const std::string& caminho, bool pasta);

// Whether a new file can be written into the folder `pasta`: a file is
// created there, written and removed. ENOTDIR when it is no folder.
int pastaGravavel(const std::string& pasta);

// Whether this process may run the file `arquivo` (Linux: the execute
// permission; Windows, where files carry none: the file can be read).
int podeExecutar(const std::string& arquivo);

// Whether `a` and `b` name the same file (two names of it: hard links).
// False when either cannot be reached. (std::filesystem::equivalent will
// not do on Windows: mingw's compares the modes the C runtime derives from
// each name's extension, so "x.exe" and its link "x.exe.old" differ.)
bool mesmoArquivo(const std::string& a, const std::string& b);

// The errno value of an error std::filesystem reported: its own value on
// Linux; on Windows, where the library reports most errors as Windows error
// codes (system_category), their errno counterpart, so that strerror names
// them rightly (Windows' 5, ERROR_ACCESS_DENIED, is EACCES, not EIO).
int errnoDoErro(const std::error_code& erro);

}  // namespace platform
