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

// The system's folder separator, for paths shown to the operator.
#ifdef _WIN32
inline constexpr char kSeparadorPastas = '\\';
#else
inline constexpr char kSeparadorPastas = '/';
#endif

// Folder of the executable, with a trailing separator (kSeparadorPastas).
std::string pastaPrograma();

// Whether a process with this identifier runs now (an identifier may have
// been reused by another program since the one the caller means ended).
bool processoExiste(long id);

// The console for the program's text. On Windows the programs belong to
// the Windows subsystem (no console window opens for the window): when no
// pipe or file was given for standard output or error, they are tied to
// the console of whoever started the program (cmd, PowerShell), if any.
// A console window shows bytes in its own code page (850 or 1252 on a
// Brazilian PC), so its output code page is set to UTF-8 while the program
// runs and given back at a normal end. Nothing on Linux.
void prepararConsole();

// Ends the process at once with `codigo`, after flushing the standard
// streams; no destructors or exit handlers run.
[[noreturn]] void encerrarProcesso(int codigo);
// Ends the process at once with `codigo` without touching the standard
// streams: a stream another thread holds while it waits on a pipe nobody
// reads cannot hold this end. What their buffers hold is lost.
[[noreturn]] void encerrarProcessoSemEsperar(int codigo);

}  // namespace platform
