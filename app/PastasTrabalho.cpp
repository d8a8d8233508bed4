#include "app/PastasTrabalho.h"

#include <filesystem>

#include "platform/Arquivos.h"
#include "platform/CaminhoUtf8.h"
#include "platform/NomesPrograma.h"
#include "platform/Processo.h"

namespace app {

PastasTrabalho CalcularPastasTrabalho(const std::string& pastaPrograma) {
    // With the system's own separator: the folders are named in log lines.
    const auto pasta = [](const std::string& base, const char* nome) {
        return base + nome + platform::kSeparadorPastas;
    };
    PastasTrabalho p;
    p.PastaVeltrax = pasta(pastaPrograma, "Veltrax");
    p.CaminhoSendQueue = p.PastaVeltrax + platform::nomePrograma(kBaseSendQueue);
    p.PastaLogs = pasta(p.PastaVeltrax, "logs");
    p.PastaJson = pasta(p.PastaVeltrax, "json");
    p.PastaFila = pasta(p.PastaVeltrax, "fila");
    p.CaminhoAtualizador = pastaPrograma + platform::nomePrograma(kBaseAtualizador);
    return p;
}

void CriarPastaSeNaoExiste(const std::string& pasta) {
    // Documents hold the broker's data (user passwords among them): a folder
    // made here is its owner's alone. An existing folder keeps its modes.
    std::error_code ec;
    if (!std::filesystem::is_directory(platform::caminhoUtf8(pasta), ec)) platform::criarPastaPrivada(pasta);
}

int PastaGravavel(const std::string& pasta) { return platform::pastaGravavel(pasta); }

void ExcluirArquivoSeExiste(const std::string& caminho) {
    const std::filesystem::path arquivo = platform::caminhoUtf8(caminho);
    std::error_code ec;
    if (std::filesystem::exists(arquivo, ec)) std::filesystem::remove(arquivo, ec);
}

}  // namespace app
