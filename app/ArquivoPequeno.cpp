#include "app/ArquivoPequeno.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/CaminhoUtf8.h"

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
    std::ifstream in(platform::caminhoUtf8(caminho), std::ios::binary);
    if (!in) return std::nullopt;
    std::string conteudo(limite + 1, '\0');
    in.read(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    conteudo.resize(static_cast<std::size_t>(in.gcount()));
    if (conteudo.size() > limite) grandeDemais(caminho, limite);
    return conteudo;
}

}  // namespace app
