#pragma once
// Writing a document file into the queue folder (and its copy into the json
// folder when asked).
#include <string>

namespace exportacao {

// "<TABELA>_<CHAVE>_<CODIGO>.json", used as it results.
std::string NomeArquivoDocumento(const std::string& tabela, const std::string& chave, long codigo);

// Writes `conteudo` to pasta + nome, replacing an existing file, mode 0600.
// The file appears whole or not at all, and is on disk, name included, when
// the call returns (see platform/ArquivoInteiro.h). A name holding a path
// separator or a NUL is never written. Throws std::runtime_error with a
// Portuguese message naming the file and the reason.
void GravarArquivoDocumento(const std::string& pasta, const std::string& nome, const std::string& conteudo);

// Removes the partial files that writers killed while writing into `pasta`
// left in it or beside it; those of processes still running are left alone.
// Failures are ignored.
void RemoverTemporariosAbandonados(const std::string& pasta);

}  // namespace exportacao
