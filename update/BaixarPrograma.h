#pragma once
// The downloads of the self-update, bounded: the versions file is small and
// read into memory; a program (the new version, the transmitter) is
// streamed to disk, never held whole in memory. A request to end the
// process (SIGTERM, SIGINT) stops a transfer within about a second.
#include <chrono>
#include <cstdint>
#include <string>

namespace app {
class TFPrincipal;
}

namespace atualizacao {

struct LimitesDownloads {
    std::uint64_t maxVersoes = 64 * 1024;
    std::chrono::milliseconds tempoVersoes = std::chrono::seconds(60);
    std::uint64_t maxPrograma = 256ull * 1024 * 1024;
    std::chrono::milliseconds tempoPrograma = std::chrono::minutes(10);
};

// The limits in force (tests shorten them).
LimitesDownloads& Limites();

// The versions file's text. Throws rede::ErroHttp.
std::string BaixarVersoes(app::TFPrincipal& p, const std::string& url);

// Downloads `url` as the program file `pasta` + `nome` (0755), through an
// unnamed file in `pasta` that gets its name, durably, only once complete;
// an existing file of that name is replaced then. Returns the SHA-256 of
// what was written (lower-case hexadecimal). Throws rede::ErroHttp (a file
// that cannot be created or written: Motivo::Escrita) with nothing left
// under the name.
std::string BaixarPrograma(app::TFPrincipal& p, const std::string& url, const std::string& pasta,
                           const std::string& nome);

}  // namespace atualizacao
