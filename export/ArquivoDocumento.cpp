#include "export/ArquivoDocumento.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/ArquivoInteiro.h"
#include "platform/Processo.h"

namespace exportacao {
namespace {

[[noreturn]] void falhar(const std::string& caminho, const std::string& motivo) {
    // A NUL in the name is shown as "\0": the message is read as C text.
    std::string visivel;
    for (char c : caminho) visivel += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw std::runtime_error("Não foi possível gravar o arquivo JSON " + visivel + ". Erro: " + motivo);
}

}  // namespace

std::string NomeArquivoDocumento(const std::string& tabela, const std::string& chave, long codigo) {
    return tabela + "_" + chave + "_" + std::to_string(codigo) + ".json";
}

void GravarArquivoDocumento(const std::string& pasta, const std::string& nome, const std::string& conteudo) {
    ArquivoDocumento(pasta, nome, conteudo).Concluir();
}

ArquivoDocumento::ArquivoDocumento(const std::string& pasta, const std::string& nome, std::string_view conteudo)
    : caminho_(pasta + nome) {
    if (nome.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        falhar(caminho_, "o nome do arquivo contém um separador de pastas ou um caractere nulo");
    if (nome.empty() || nome == "." || nome == "..") falhar(caminho_, "nome de arquivo inválido");
    // On disk before the caller marks its queue entry as sent.
    arquivo_ = std::make_unique<platform::ArquivoEmGravacao>(pasta, nome, platform::Durabilidade::NoDisco);
    if (int erro = arquivo_->escrever(conteudo)) falhar(caminho_, std::strerror(erro));
}

ArquivoDocumento::~ArquivoDocumento() = default;
ArquivoDocumento::ArquivoDocumento(ArquivoDocumento&&) noexcept = default;
ArquivoDocumento& ArquivoDocumento::operator=(ArquivoDocumento&&) noexcept = default;

void ArquivoDocumento::Concluir() {
    if (int erro = arquivo_->concluir()) falhar(caminho_, std::strerror(erro));
}

void RemoverTemporariosAbandonados(const std::string& pasta) {
    platform::removerTemporariosAbandonados(pasta);
    // Earlier versions wrote "<folder>.tmp-<process id>" beside the folder.
    std::string base = pasta;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const std::filesystem::path folder = std::filesystem::path(base).parent_path();
    const std::string prefixo = std::filesystem::path(base).filename().string() + ".tmp-";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string nome = e.path().filename().string();
        if (nome.rfind(prefixo, 0) != 0) continue;
        const long dono = platform::processoDoTemporario(nome);
        if (dono > 0 && !platform::processoExiste(dono)) std::filesystem::remove(e.path(), ec);
    }
}

}  // namespace exportacao
