/*
 * Runs a program through posix_spawn with its standard output in a pipe and standard error in
 * /dev/null. A loop then polls: a non-blocking waitpid, a poll of at most 20 ms on the pipe, then
 * a drain of what is there. It stops when the child ends, or at the deadline, when the child's
 * group and the child get SIGKILL. A last drain follows, and registrarFim decodes the wait status.
 * ambienteSem copies environ without the named variables.
 */
#include "platform/ExecutarComLimite.h"

#include "platform/AtributosInicio_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace platform {
namespace {

using Relogio = std::chrono::steady_clock;

// Reads what is there now; false at the end of the output.
bool lerSaida(int fd, std::string& saida, std::size_t maxSaida) {
    // Output past maxSaida is still read and dropped, so the program never blocks on a full pipe;
    // with maxSaida 10, 8 bytes kept and 100 read, only 2 are added.
    char bloco[4096];
    for (;;) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n > 0) {
            const std::size_t cabe = saida.size() < maxSaida ? maxSaida - saida.size() : 0;
            saida.append(bloco, std::min(cabe, static_cast<std::size_t>(n)));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        // EAGAIN means nothing more for now but the pipe is still open (true); any other error
        // ends reading as if at end of output (false).
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

void registrarFim(int estado, ResultadoExecucao& r) {
    if (WIFEXITED(estado)) r.codigo = WEXITSTATUS(estado);
    // A child killed at the time limit is reported through excedeuTempo only, so its SIGKILL is
    // not stored as sinal and codigo stays -1.
    if (WIFSIGNALED(estado) && !r.excedeuTempo) r.sinal = WTERMSIG(estado);
}

}  // namespace

ResultadoExecucao executarComLimite(const std::string& programa, const std::vector<std::string>& argumentos,
                                    const std::vector<std::string>& ambiente, const std::string& diretorio,
                                    std::chrono::milliseconds limite, std::size_t maxSaida) {
    ResultadoExecucao r;
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) {
        r.erroInicio = errno;
        return r;
    }
    // Only this end: the program writes to a blocking pipe, as to any other.
    ::fcntl(tubo[0], F_SETFL, O_NONBLOCK);
    std::vector<char*> argv{const_cast<char*>(programa.c_str())};
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& v : ambiente) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);

    AtributosInicio inicio;
    posix_spawn_file_actions_adddup2(&inicio.acoes, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&inicio.acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    inicio.concluir(diretorio);

    pid_t pid = 0;
    // Right after the spawn, failed or not, the parent closes its copy of the writing end, so
    // reads see end of output once the program's copies close.
    const int erro = ::posix_spawn(&pid, programa.c_str(), &inicio.acoes, &inicio.atributos, argv.data(), envp.data());
    ::close(tubo[1]);
    if (erro != 0) {
        ::close(tubo[0]);
        r.erroInicio = erro;
        return r;
    }

    // The deadline is on the steady clock, so a change of the wall clock neither shortens nor
    // extends the limit.
    const auto fim = Relogio::now() + limite;
    bool aberta = true;
    int estado = 0;
    for (;;) {
        const pid_t w = ::waitpid(pid, &estado, WNOHANG);
        if (w == pid) break;
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
        // At the deadline the negative pid reaches the group the program leads, then the program
        // itself; the blocking waitpid, retried on EINTR, reaps it.
        if (resta <= 0) {
            r.excedeuTempo = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        // Once output has ended, descriptor -1 makes poll ignore it and just pause, for at most 20
        // ms or the time left (resta 7 waits 7 ms).
        pollfd p{aberta ? tubo[0] : -1, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(resta, 20)));
        if (aberta) aberta = lerSaida(tubo[0], r.saida, maxSaida);
    }
    // The child may have written more before ending, so the pipe is drained once more while it is
    // still open.
    if (aberta) lerSaida(tubo[0], r.saida, maxSaida);
    ::close(tubo[0]);
    registrarFim(estado, r);
    return r;
}

std::vector<std::string> ambienteSem(const std::vector<std::string>& sem) {
    std::vector<std::string> r;
    for (char** v = environ; v && *v; ++v) {
        const std::string variavel = *v;
        // The name runs up to the first '='; an entry without '=' is taken whole. Names are
        // compared with their case.
        const std::string nome = variavel.substr(0, variavel.find('='));
        bool fora = false;
        for (const auto& s : sem) fora = fora || nome == s;
        if (!fora) r.push_back(variavel);
    }
    return r;
}

}  // namespace platform
