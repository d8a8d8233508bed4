#pragma once
// Starting another program and waiting for its end.
//
// The program runs detached from any terminal: standard input is /dev/null,
// it leads a session of its own (no controlling terminal, so a Ctrl+C typed
// at the integrator's terminal does not reach it), it inherits standard
// output and error, no other descriptor of this process, an empty signal
// mask and default signal handling (this process blocks its shutdown
// signals in every thread; the started program must not inherit that).
//
// On Windows the program runs in a job object of its own that holds what it
// starts (ending the job ends them all; the job is closed, with whatever is
// left in it, once the program has been waited for), in a console process
// group of its own, with standard input NUL.
//
// Thread safety: both functions may be called from any thread.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Length of one wait slice of aguardarFimPrograma.
inline constexpr std::chrono::milliseconds kFatiaEspera{10};

// Starts the program file `programa` with `argumentos` (the arguments after
// the program's own name; none of them is interpreted by a shell) in the
// working folder `diretorio` (empty: this process's current folder). A
// relative `programa` is taken relative to this process's current folder.
//
// Returns the process identifier once the program is running, or nothing,
// at once, when it cannot be started: missing file, not executable, not a
// program format the system runs, working folder missing. No message is
// shown or written; `erro`, when given, receives the reason (an errno value).
// On Windows a command script (.bat, .cmd) is refused with ENOEXEC: Windows
// would run it through cmd.exe, whose quoting rules differ from a program's.
//
// With `erroPadrao`, the program's standard error goes into a pipe whose
// reading end (non-blocking, close-on-exec) is stored there; the caller
// reads it with lerErroPadrao and closes it with fecharErroPadrao. Without
// it, standard error is inherited.
//
// Every identifier returned must be passed to aguardarFimPrograma, which
// also releases the ended process (no zombie is left).
std::optional<long> iniciarPrograma(const std::string& programa, const std::vector<std::string>& argumentos,
                                    const std::string& diretorio, int* erro = nullptr,
                                    int* erroPadrao = nullptr);

// The same start for a program that outlives this process and keeps
// nothing of it: standard output and error also go to /dev/null (the
// program writes its own log), so a reader of this process's output (a pipe,
// a journal) sees its end when this process ends. Nobody waits for it: once
// this process has ended, init takes it over.
std::optional<long> iniciarProgramaIndependente(const std::string& programa, const std::vector<std::string>& argumentos,
                                                const std::string& diretorio, int* erro = nullptr);

// How a program ended: its exit status, or the signal that ended it.
struct FimPrograma {
    bool porSinal = false;
    int codigo = 0;  // the exit status, or the signal's number
    bool conhecido = true;  // false when the status could not be read
};

// Waits, without a time limit, for the end of a program started by
// iniciarPrograma, in slices of kFatiaEspera. After every slice at whose end
// the program is still running, `entreFatias` is called (when set); the wait
// returns as soon as the program has ended, without finishing the slice.
//
// Should `entreFatias` throw, the program is still waited for (without
// further calls) before the exception goes on to the caller.
FimPrograma aguardarFimPrograma(long id, const std::function<void()>& entreFatias);

// Asks a program started by iniciarPrograma, and whatever it started in its
// session, to end (SIGTERM; Windows: the shutdown event of each process in
// its job, Ctrl+Break to its console group and a close to its windows); with
// `forcar`, ends them (SIGKILL; Windows: the job is ended). It must still be
// waited for with aguardarFimPrograma.
//
// Any other process `id` (one this program did not start, or no longer
// waits for) is reached alone: SIGTERM or SIGKILL to it (and its process
// group); on Windows its shutdown event and a close to its windows, or with
// `forcar` TerminateProcess, returning once it has ended (at most 5 seconds).
void encerrarPrograma(long id, bool forcar);

// After aguardarFimPrograma of a program asked to end by encerrarPrograma:
// ends by force whatever it started in its session and left running (a
// child that ignored the request while the program itself obeyed it).
// Windows: nothing left to do, the program's job ended them when it closed.
void encerrarRestantes(long id);

// Reads what the program wrote on the standard error pipe of
// iniciarPrograma so far, without waiting: the number of bytes put in
// `bloco`, 0 when nothing is there now or the pipe has ended.
std::size_t lerErroPadrao(int erroPadrao, char* bloco, std::size_t tamanho);
// Closes that pipe.
void fecharErroPadrao(int erroPadrao);
// Writes `texto` to this process's standard error as it is, unbuffered.
void escreverNoErroPadrao(std::string_view texto);

}  // namespace platform
