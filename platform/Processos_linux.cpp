/*
 * Lists processes by scanning a /proc-style folder. Each all-digit entry name becomes an id, and
 * its "exe" link names the executable; entries whose link cannot be read are left out.
 * executaArquivo compares the strings exactly, also accepting the kernel's " (deleted)" suffix.
 */
#include "platform/Processos.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <system_error>

namespace platform {

namespace {

// The process identifier an entry name stands for, or -1 for any other entry
// ("self", "sys", ...).
long idDaEntrada(const char* nome) {
    if (*nome == '\0') return -1;
    long id = 0;
    for (const char* c = nome; *c; ++c) {
        if (*c < '0' || *c > '9') return -1;
        // Stops before id * 10 + digit would pass LONG_MAX: a name too long to fit gives -1
        // instead of wrapping.
        if (id > (LONG_MAX - (*c - '0')) / 10) return -1;
        id = id * 10 + (*c - '0');
    }
    return id;
}

// Target of the link `caminho`; empty when it cannot be read.
std::string lerLink(const std::string& caminho) {
    // readlink writes no terminating NUL and returns the bytes written. A result that fills the
    // buffer may be cut short, so the buffer doubles until the result fits: 4096 bytes back from
    // 4096 means retry with 8192.
    std::string alvo(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = ::readlink(caminho.c_str(), alvo.data(), alvo.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < alvo.size()) {
            alvo.resize(static_cast<size_t>(n));
            return alvo;
        }
        alvo.resize(alvo.size() * 2);  // may have been cut short: read again with room to spare
    }
}

}  // namespace

std::vector<ProcessoEmExecucao> listarProcessos(const std::string& pastaProc) {
    std::unique_ptr<DIR, int (*)(DIR*)> pasta(::opendir(pastaProc.c_str()), ::closedir);
    if (!pasta) throw std::system_error(errno, std::generic_category(), "opendir " + pastaProc);
    std::string base = pastaProc;
    if (base.empty() || base.back() != '/') base += '/';

    std::vector<ProcessoEmExecucao> processos;
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first tells the two
        // apart.
        errno = 0;
        const dirent* entrada = ::readdir(pasta.get());
        if (!entrada) {
            if (errno != 0) throw std::system_error(errno, std::generic_category(), "readdir " + pastaProc);
            break;
        }
        long id = idDaEntrada(entrada->d_name);
        if (id < 0) continue;
        std::string caminho = lerLink(base + entrada->d_name + "/exe");
        if (caminho.empty()) continue;
        processos.push_back({id, std::move(caminho)});
    }
    return processos;
}

bool executaArquivo(const std::string& executavel, const std::string& arquivo) {
    // "/opt/p" matches "/opt/p (deleted)" as well as itself; an empty `arquivo` never matches.
    return !arquivo.empty() && (executavel == arquivo || executavel == arquivo + " (deleted)");
}

std::string executavelDoProcesso(long id) {
    if (id <= 0) return {};
    return lerLink("/proc/" + std::to_string(id) + "/exe");
}

}  // namespace platform
