/*
 * Implements platform/Arquivos.h with POSIX calls, each returning 0 or the errno of the failing
 * call. Privacy comes from the creation modes 0700 and 0600, which the process umask can only
 * narrow.
 */
#include "platform/Arquivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

int criarPastaPrivada(const std::string& pasta) { return ::mkdir(pasta.c_str(), 0700) == 0 ? 0 : errno; }

int acrescentarArquivoPrivado(const std::string& caminho, std::string_view texto) {
    // With O_APPEND, each write lands at the current end, so a single write per text keeps the
    // lines of concurrent appenders whole. A short write counts as EIO.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const ssize_t n = ::write(fd, texto.data(), texto.size());
    int erro = n < 0 ? errno : (static_cast<size_t>(n) != texto.size() ? EIO : 0);
    // A close error is reported only when the write succeeded, so the first failure is the one
    // returned.
    if (::close(fd) != 0 && erro == 0) erro = errno;
    return erro;
}

int sincronizarNoDisco(const std::string& caminho, bool pasta) {
    const int fd = ::open(caminho.c_str(), (pasta ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int r = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return r;
}

int pastaGravavel(const std::string& pasta) {
    struct stat st {};
    if (::stat(pasta.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    std::string modelo = pasta + ".gravavel-XXXXXX";
    // mkstemp turns XXXXXX into a unique name, so concurrent checks never share a file. The file
    // is unlinked whatever the outcome.
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) return errno;
    int erro = 0;
    if (::write(fd, "0", 1) != 1) erro = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && erro == 0) erro = errno;
    ::unlink(modelo.c_str());
    return erro;
}

int podeExecutar(const std::string& arquivo) { return ::access(arquivo.c_str(), X_OK) == 0 ? 0 : errno; }

int errnoDoErro(const std::error_code& erro) { return erro.value(); }

bool mesmoArquivo(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform
