/*
 * Checks that a program name is a plain file name, then writes the program through the platform's
 * whole-file writer and turns its error number into an exception.
 */
#include "update/GravarPrograma.h"

#include <cstring>
#include <stdexcept>

#include "platform/ArquivoInteiro.h"

namespace atualizacao {

void ConferirNomePrograma(const std::string& nome) {
    // A '/' would reach into another folder, so such names are refused before anything is written.
    if (nome.empty() || nome.find('/') != std::string::npos || nome == "." || nome == "..")
        throw std::runtime_error("Nome de programa inválido: \"" + nome + "\"");
}

void GravarPrograma(const std::string& pasta, const std::string& nome, std::string_view bytes) {
    ConferirNomePrograma(nome);
    // A nonzero return is read as an errno value for std::strerror.
    if (int erro = platform::gravarArquivoInteiro(pasta, nome, bytes, platform::Durabilidade::NoDisco,
                                                  platform::Permissao::Programa))
        throw std::runtime_error("Não foi possível gravar " + pasta + nome + ": " + std::strerror(erro));
}

}  // namespace atualizacao
