#include "platform/Renomear.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// fsync of `caminho` (a file, or a folder with `pasta`): 0 or the errno.
int sincronizar(const std::string& caminho, bool pasta) {
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | (pasta ? O_DIRECTORY : 0));
    if (fd < 0) return errno;
    const int r = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return r;
}

std::string pastaDe(const std::string& caminho) {
    const auto barra = caminho.find_last_of('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : caminho.substr(0, barra);
}

}  // namespace

int renomearDuravel(const std::string& de, const std::string& para) {
    if (int erro = sincronizar(de, false)) return erro;
    if (::rename(de.c_str(), para.c_str()) != 0) return errno;
    const std::string pastaNova = pastaDe(para), pastaAntiga = pastaDe(de);
    if (int erro = sincronizar(pastaNova, true)) return erro;
    return pastaAntiga == pastaNova ? 0 : sincronizar(pastaAntiga, true);
}

int substituirProgramaEmUso(const std::string& de, const std::string& para) { return renomearDuravel(de, para); }

}  // namespace platform
