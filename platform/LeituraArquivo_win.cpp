/*
 * Opens with read, write and delete sharing so a writer may rename a new file over this one
 * mid-read. Any failed open or read gives nothing.
 */
#include "platform/LeituraArquivo.h"

#include <algorithm>

#include "platform/Windows_win.h"

namespace platform {

std::optional<std::string> lerArquivo(const std::string& caminho, std::size_t maximo) {
    win::Alca arquivo(::CreateFileW(win::caminhoArquivo(caminho).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!arquivo.valida()) return std::nullopt;
    std::string conteudo(maximo, '\0');
    std::size_t lido = 0;
    while (lido < maximo) {
        DWORD n = 0;
        // ReadFile takes a DWORD count, so each call asks for at most 1 GiB; 3 GiB still wanted
        // takes three calls.
        const DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(maximo - lido, 1u << 30));
        if (!::ReadFile(arquivo.get(), conteudo.data() + lido, pedir, &n, nullptr)) return std::nullopt;
        // End of file: a 10-byte file read with `maximo` 100 gives those 10 bytes.
        if (n == 0) break;
        lido += n;
    }
    conteudo.resize(lido);
    return conteudo;
}

}  // namespace platform
