#pragma once
// Running a program to see how it answers: its standard output collected,
// a time limit, an environment of the caller's choice. Used to try a
// program before it is trusted (a downloaded version, a program just put in
// place), so the program never holds this process: standard input is
// /dev/null, standard error is discarded, it leads a session of its own and
// is ended by force, with whatever it started, when it runs over the limit
// (on Windows it runs in a job object, which is ended at the limit and closed,
// with whatever is left in it, when the call returns).
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct ResultadoExecucao {
    int erroInicio = 0;         // errno when the program could not be started (nothing else is set)
    bool excedeuTempo = false;  // still running at the limit: ended by SIGKILL (Windows: its job ended)
    int sinal = 0;              // the signal that ended it, or 0 (always 0 on Windows)
    int codigo = -1;            // its exit code when it ended on its own
    std::string saida;          // its standard output, at most the bytes asked for

    bool terminouNormalmente() const { return erroInicio == 0 && !excedeuTempo && sinal == 0; }
};

// Runs `programa` with `argumentos` and the environment `ambiente`
// ("NAME=value" each) in the folder `diretorio` (empty: this process's) and
// waits for its end, at most `limite`. Output beyond `maxSaida` bytes is read
// and dropped. On Windows the environment also holds this process's
// SystemRoot, windir, TEMP and TMP where `ambiente` names none of them
// (without them a Windows program cannot work), and a command script
// (.bat, .cmd) is refused with ENOEXEC, as in iniciarPrograma.
ResultadoExecucao executarComLimite(const std::string& programa, const std::vector<std::string>& argumentos,
                                    const std::vector<std::string>& ambiente, const std::string& diretorio,
                                    std::chrono::milliseconds limite, std::size_t maxSaida);

// This process's environment without the variables named in `sem`.
std::vector<std::string> ambienteSem(const std::vector<std::string>& sem);

// An exit code as the system's tools show it: in decimal; on Windows a code
// with the high bit set (an NTSTATUS, as 0xC0000005 of a program that
// crashed) in hexadecimal, "0x" and eight digits, never as a negative number.
std::string TextoCodigoSaida(int codigo);

// A short description of how a run ended, for a log line ("código de saída
// 3", "encerrado pelo sinal 11 (Segmentation fault)", "não terminou em 60
// segundos", "não pôde ser iniciado: Permission denied").
std::string DescreverFim(const ResultadoExecucao& r, std::chrono::milliseconds limite);

}  // namespace platform
