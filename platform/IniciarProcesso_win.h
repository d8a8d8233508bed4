#pragma once
// Starting a program on Windows as this folder's starters do: in a job
// object that holds whatever it starts and ends it all when closed, in a
// console process group of its own, inheriting only the standard handles
// given (standard input NUL).
#include <string>
#include <vector>

#include "platform/Windows_win.h"

namespace platform::win {

struct ProcessoIniciado {
    DWORD id = 0;
    Alca processo;
    Alca job;
};

// Starts `programa` (relative: to this process's folder) with `argumentos`
// in `diretorio` (empty: this process's). `saida` and `erro` are its standard
// output and error (null: this process's own). `ambiente` ("NAME=value"
// each), when given, replaces this process's environment. Returns 0, or the
// errno of the failure (nothing then runs).
int iniciarNoJob(const std::string& programa, const std::vector<std::string>& argumentos,
                 const std::string& diretorio, HANDLE saida, HANDLE erro, const std::vector<std::string>* ambiente,
                 ProcessoIniciado& iniciado);

// The command line of a program and its arguments, quoted so that the C
// runtime's parser (CommandLineToArgvW) gives back exactly these arguments.
std::wstring linhaDeComando(const std::wstring& programa, const std::vector<std::string>& argumentos);

// Asks every process of `job` to end: its shutdown event set (when it
// listens for one), a close to each of its windows, and a Ctrl+Break to the
// console group `grupo`.
void pedirFimDoJob(HANDLE job, DWORD grupo);

}  // namespace platform::win
