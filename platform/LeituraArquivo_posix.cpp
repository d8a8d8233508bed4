/*
 * Reads with plain read calls and retries calls cut short by a signal; an open or read error gives
 * nothing.
 */
#include "platform/LeituraArquivo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::optional<std::string> lerArquivo(const std::string& caminho, std::size_t maximo) {
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The buffer takes the limit up front and is cut to the bytes read; a read of zero bytes is
    // end of file.
    std::string conteudo(maximo, '\0');
    std::size_t lido = 0;
    bool falhou = false;
    while (lido < maximo) {
        const ssize_t n = ::read(fd, conteudo.data() + lido, maximo - lido);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) falhou = true;
        if (n <= 0) break;
        lido += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (falhou) return std::nullopt;
    conteudo.resize(lido);
    return conteudo;
}

}  // namespace platform
