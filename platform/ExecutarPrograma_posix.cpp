#include "platform/ExecutarPrograma.h"

#include "platform/AtributosInicio_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>

extern char** environ;

namespace platform {

namespace {

// Whether the process has ended; reaps it when it has and stores how.
bool terminou(pid_t pid, FimPrograma& fim) {
    for (;;) {
        int estado = 0;
        pid_t r = ::waitpid(pid, &estado, WNOHANG);
        if (r == pid) {
            fim.porSinal = WIFSIGNALED(estado);
            fim.codigo = fim.porSinal ? WTERMSIG(estado) : WEXITSTATUS(estado);
            return true;
        }
        if (r == 0) return false;
        if (errno == EINTR) continue;
        fim.conhecido = false;  // ECHILD: no such child is left to wait for
        return true;
    }
}

// Closes both ends of a pipe on every path until released.
struct Tubo {
    int fd[2] = {-1, -1};
    ~Tubo() {
        for (int d : fd)
            if (d >= 0) ::close(d);
    }
};

// A descriptor that turns readable when the process ends, or -1 where the
// kernel offers none.
int descritorProcesso(pid_t pid) {
#ifdef SYS_pidfd_open
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<int>(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

}  // namespace

std::optional<long> iniciarPrograma(const std::string& programa, const std::vector<std::string>& argumentos,
                                    const std::string& diretorio, int* erro, int* erroPadrao) {
    // The change of folder happens in the child before the program is looked
    // up: anchor a relative path to our own folder first.
    std::error_code ec;
    std::string caminho = std::filesystem::absolute(programa, ec).string();
    if (ec || programa.empty()) caminho = programa;

    std::vector<char*> argv;
    argv.push_back(caminho.data());
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    AtributosInicio inicio;
    Tubo tubo;
    if (erroPadrao) {
        if (::pipe2(tubo.fd, O_CLOEXEC) != 0) {
            if (erro) *erro = errno;
            return std::nullopt;
        }
        ::fcntl(tubo.fd[0], F_SETFL, ::fcntl(tubo.fd[0], F_GETFL) | O_NONBLOCK);
        posix_spawn_file_actions_adddup2(&inicio.acoes, tubo.fd[1], STDERR_FILENO);
    }
    inicio.concluir(diretorio);

    // glibc reports a failure of any step in the child, the exec included,
    // as posix_spawn's result, so a program that cannot run is never
    // mistaken for one that started and ended.
    pid_t pid = 0;
    if (int r = ::posix_spawn(&pid, caminho.c_str(), &inicio.acoes, &inicio.atributos, argv.data(), environ)) {
        if (erro) *erro = r;
        return std::nullopt;
    }
    if (erroPadrao) {
        *erroPadrao = tubo.fd[0];
        tubo.fd[0] = -1;
    }
    return static_cast<long>(pid);
}

std::optional<long> iniciarProgramaIndependente(const std::string& programa, const std::vector<std::string>& argumentos,
                                                const std::string& diretorio, int* erro) {
    std::error_code ec;
    std::string caminho = std::filesystem::absolute(programa, ec).string();
    if (ec || programa.empty()) caminho = programa;
    std::vector<char*> argv{caminho.data()};
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    AtributosInicio inicio;
    posix_spawn_file_actions_addopen(&inicio.acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&inicio.acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    inicio.concluir(diretorio);
    pid_t pid = 0;
    if (int r = ::posix_spawn(&pid, caminho.c_str(), &inicio.acoes, &inicio.atributos, argv.data(), environ)) {
        if (erro) *erro = r;
        return std::nullopt;
    }
    return static_cast<long>(pid);
}

void encerrarPrograma(long id, bool forcar) {
    const int sinal = forcar ? SIGKILL : SIGTERM;
    // The program leads its own session and process group: the group holds
    // the processes it started too. Until it is waited for, its identifier
    // cannot be taken by another process.
    ::kill(-static_cast<pid_t>(id), sinal);
    ::kill(static_cast<pid_t>(id), sinal);
}

void encerrarRestantes(long id) {
    // The group outlives its leader while any member lives, and its number
    // is not given to a new process meanwhile; once empty, the number is
    // handed out again only after the kernel's process numbers wrap around.
    ::kill(-static_cast<pid_t>(id), SIGKILL);
}

FimPrograma aguardarFimPrograma(long id, const std::function<void()>& entreFatias) {
    const pid_t pid = static_cast<pid_t>(id);
    // With the process's descriptor a slice ends as soon as the process does;
    // without it (poll ignores a negative descriptor) a slice is a plain pause.
    const int fd = descritorProcesso(pid);
    pollfd espera{fd, POLLIN, 0};
    std::exception_ptr erro;
    FimPrograma fim;
    while (!terminou(pid, fim)) {
        if (::poll(&espera, 1, static_cast<int>(kFatiaEspera.count())) != 0) continue;  // ended, or a signal
        if (!entreFatias || erro) continue;
        try {
            entreFatias();
        } catch (...) {
            erro = std::current_exception();
        }
    }
    if (fd >= 0) ::close(fd);
    if (erro) std::rethrow_exception(erro);
    return fim;
}

std::size_t lerErroPadrao(int erroPadrao, char* bloco, std::size_t tamanho) {
    const ssize_t n = erroPadrao >= 0 ? ::read(erroPadrao, bloco, tamanho) : -1;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void fecharErroPadrao(int erroPadrao) {
    if (erroPadrao >= 0) ::close(erroPadrao);
}

void escreverNoErroPadrao(std::string_view texto) { (void)!::write(STDERR_FILENO, texto.data(), texto.size()); }

}  // namespace platform
