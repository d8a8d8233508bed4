#pragma once
// Finding and ending the integrator process that is being replaced.
//
// Only a process whose executable is the integrator's program file is ever
// signalled: a process identifier may have been taken over by another
// program since the integrator ended, and that program must be left alone.
#include <functional>
#include <string>

namespace atualizador {

// Full path of the executable of process `id` as the system reports it, or
// empty when there is no such process (or it has already ended and only
// waits to be collected by its parent).
std::string ExecutavelDoProcesso(long id);

// The file name part of ExecutavelDoProcesso(id): empty when there is none.
std::string NomeDoProcesso(long id);

// Identifier of a running process (not this one) whose executable file is
// named `nome` (without letter case on Windows), or 0 when there is none.
long ProcessoPorNome(const std::string& nome);

// Identifier of a running process (not this one) whose executable is the
// file `arquivoPrograma` (its path as platform::mesmoCaminho compares
// paths), or 0 when there is none.
long ProcessoDoPrograma(const std::string& arquivoPrograma);

// Whether process `id` runs now with `arquivoPrograma` as its executable.
bool ProgramaEmExecucao(long id, const std::string& arquivoPrograma);

// Ends process `id` if it runs `arquivoPrograma`: asks it to end (SIGTERM),
// waits at most `tempoLimiteMs`, then ends it by force (SIGKILL) and waits
// for it to go. Does nothing for this process itself, for an identifier of
// no process and for a process running another executable. `aoEsperar`, when
// given, is called about every 50 ms while waiting (the window keeps painting).
void EncerrarProcesso(long id, int tempoLimiteMs, const std::string& arquivoPrograma,
                      const std::function<void()>& aoEsperar = {});

}  // namespace atualizador
