#include "app/ArquivoPequeno.h"

#include <filesystem>
#include <stdexcept>

#include "platform/CaminhoUtf8.h"
#include "platform/LeituraArquivo.h"

namespace app {
namespace {

[[noreturn]] void grandeDemais(const std::string& caminho, std::size_t limite) {
    std::error_code ec;
    const auto tamanho = std::filesystem::file_size(platform::caminhoUtf8(caminho), ec);
    const std::string quanto = ec ? "mais de " + std::to_string(limite) : std::to_string(tamanho);
    throw std::runtime_error("O arquivo " + caminho + " tem " + quanto + " bytes, mais que o limite de " +
                             std::to_string(limite) + " bytes; não foi lido.");
}

}  // namespace

std::optional<std::string> LerArquivoPequeno(const std::string& caminho, std::size_t limite) {
    // Through the platform's read: on Windows it lets a whole-file write
    // replace the file while it is read.
    std::optional<std::string> conteudo = platform::lerArquivo(caminho, limite + 1);
    if (conteudo && conteudo->size() > limite) grandeDemais(caminho, limite);
    return conteudo;
}

}  // namespace app
