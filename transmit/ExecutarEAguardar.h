#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/ExecutarPrograma.h"

namespace transmissao {

// Show commands of the started program's window. Programs here run without
// a window, so the value is accepted and ignored; the constant names what
// callers ask for.
inline constexpr int kJanelaOculta = 0;

// Starts `programa` and waits for its end; true once it has ended (whatever
// its exit code), false at once when it cannot be started.
//
// - `parametros` is split at blanks into the program's arguments (no quoting;
//   empty: no arguments).
// - `verbo` and `mostrar` are accepted and ignored: a program is always
//   started as itself, with standard input from /dev/null and no terminal.
// - `diretorio` is the program's working folder (empty: the caller's).
//
// The wait has no time limit of its own and runs in 10 ms slices. Called on
// the thread of the Qt event loop, it processes that thread's pending events
// between slices, so that the loop's timers and queued calls keep running
// while the caller is blocked; on any other thread it only waits.
//
// `interromper`, when set, is asked between slices; once it answers true the
// program (with what it started) is asked to end, and ended by force
// kPrazoForcarFim later if it is still running.
inline constexpr std::chrono::seconds kPrazoForcarFim{5};
bool ExecutarEAguardar(const std::string& programa, const std::string& parametros, const std::string& verbo,
                       int mostrar, const std::string& diretorio, const std::function<bool()>& interromper = {});


// How one run of a program under a time limit went.
struct ResultadoExecucao {
    bool iniciou = false;        // false: the program could not be started
    bool excedeuLimite = false;  // ended by us at its time limit
    bool interrompido = false;   // ended by us because `interromper` asked
    platform::FimPrograma fim;   // how it ended (when it started)
    std::string ultimaLinhaErro;  // the last non-empty line it wrote on standard error
};

// As ExecutarEAguardar, and besides: once the program has run for `limite`
// (when set) it is ended as at a stop (SIGTERM to its whole process group,
// SIGKILL kPrazoForcarFim later); its standard error is passed on to ours
// while the last line is kept for the result.
ResultadoExecucao ExecutarComLimite(const std::string& programa, const std::string& parametros,
                                    const std::string& diretorio, const std::function<bool()>& interromper,
                                    std::optional<std::chrono::milliseconds> limite);

}  // namespace transmissao
