/*
 * Linux process queries. The executable comes from the /proc/self/exe link, a process is probed
 * with signal 0, and _exit ends at once without exit handlers.
 */
#include "platform/Processo.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <filesystem>

namespace platform {

std::vector<std::string> argumentosDoPrograma(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

long idProcesso() { return static_cast<long>(::getpid()); }

std::string caminhoExecutavel() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives an empty path, and pastaPrograma then falls back to "./".
    return ec ? std::string() : p.string();
}

std::string pastaPrograma() {
    std::string exe = caminhoExecutavel();
    auto barra = exe.rfind('/');
    return barra == std::string::npos ? std::string("./") : exe.substr(0, barra + 1);
}

bool processoExiste(long id) {
    if (id <= 0) return false;
    // Signal 0 only checks; EPERM means the process exists but belongs to another user.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

void prepararConsole() {}

void encerrarProcesso(int codigo) {
    std::fflush(nullptr);
    ::_exit(codigo);
}

void encerrarProcessoSemEsperar(int codigo) { ::_exit(codigo); }

}  // namespace platform
