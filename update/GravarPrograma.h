#pragma once
// Writing a downloaded or carried program file: whole or not at all, on
// disk before the call returns, executable (0755).
#include <string>
#include <string_view>

namespace atualizacao {

// Throws std::runtime_error unless `nome` is a plain file name.
void ConferirNomePrograma(const std::string& nome);

// Writes `bytes` as `pasta` + `nome` (`pasta` with trailing '/'), replacing
// an existing file. Throws std::runtime_error naming the file and the reason.
void GravarPrograma(const std::string& pasta, const std::string& nome, std::string_view bytes);

}  // namespace atualizacao
