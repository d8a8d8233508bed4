#pragma once
// The running process as the operating system sees it.
#include <string>
#include <vector>

namespace platform {

// The program's arguments after its own name, as UTF-8 (on Windows read
// from the wide command line: `argv` is in the ANSI code page there).
std::vector<std::string> argumentosDoPrograma(int argc, char** argv);

// This process's identifier.
long idProcesso();

// Full path of this process's executable, links resolved.
std::string caminhoExecutavel();

// Folder of the executable, with a trailing separator.
std::string pastaPrograma();

// Whether a process with this identifier runs now (an identifier may have
// been reused by another program since the one the caller means ended).
bool processoExiste(long id);

// Makes the console this process writes to show its text, which is UTF-8:
// on Windows a console window shows bytes in its own code page (850 or 1252
// on a Brazilian PC), so its output code page is set to UTF-8 while the
// program runs and given back at a normal end. Nothing on Linux, nor when
// the output goes to a pipe or a file.
void prepararConsole();

// Ends the process at once with `codigo`, after flushing the standard
// streams; no destructors or exit handlers run.
[[noreturn]] void encerrarProcesso(int codigo);

}  // namespace platform
