#pragma once
// Writing a document file into the queue folder (and its copy into the json
// folder when asked).
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {
class ArquivoEmGravacao;
}

namespace exportacao {

// A document ready to be written: its file name and its whole text.
struct DocumentoPronto {
    std::string nome;
    std::string conteudo;
};

// A document that could not be written because the file system cannot take
// any: full, over quota, read-only or failing (ENOSPC, EDQUOT, EROFS, EIO).
// Unlike the failure of one document, it stops the walk: every later
// document would fail the same way. what() is the run-log line, naming the
// folder, the error and the space left.
class FalhaDisco : public std::runtime_error {
public:
    FalhaDisco(const std::string& pasta, int erro);
};

// Whether `erro` (an errno) is a failure of the file system rather than of
// one file.
bool ErroDoDisco(int erro);

// In the message of a document whose name can never be written (a key that
// holds a path separator or a control character, or is too long): the entry
// takes the retry states and is then given up, like a failed upload.
inline constexpr const char* kNomeArquivoImpossivel = "nome de arquivo impossível";
// The longest file name, in bytes, that the file systems in use take.
inline constexpr std::size_t kTamanhoMaximoNome = 255;

// `texto` as it can stand in one line of the run log: a NUL shown as "\0"
// (a message is read as C text), other control characters as "\xNN".
std::string TextoVisivel(const std::string& texto);

// "<TABELA>_<CHAVE>_<CODIGO>.json", used as it results.
std::string NomeArquivoDocumento(const std::string& tabela, const std::string& chave, long codigo);

// Writes `conteudo` to pasta + nome, replacing an existing file, mode 0600.
// The file appears whole or not at all, and is on disk, name included, when
// the call returns (see platform/ArquivoInteiro.h). A name holding a path
// separator or a NUL is never written. Throws std::runtime_error with a
// Portuguese message naming the file and the reason (FalhaDisco when the
// file system cannot take it). A name holding a control character, or
// longer than kTamanhoMaximoNome, is never written either; the message then
// holds kNomeArquivoImpossivel.
void GravarArquivoDocumento(const std::string& pasta, const std::string& nome, const std::string& conteudo);

// The same write in two steps, which may be taken on different threads: the
// constructor checks the name and writes the text into an unnamed file of
// the folder; Concluir makes it durable and gives it its name. An object
// destroyed before Concluir leaves nothing in the folder. Both steps throw
// as GravarArquivoDocumento does.
class ArquivoDocumento {
public:
    ArquivoDocumento(const std::string& pasta, const std::string& nome, std::string_view conteudo);
    ~ArquivoDocumento();
    ArquivoDocumento(ArquivoDocumento&&) noexcept;
    ArquivoDocumento& operator=(ArquivoDocumento&&) noexcept;

    void Concluir();
    // After Concluir: the folder's file system does not offer synchronising
    // a folder, so the document's name is not known to be on disk.
    bool PastaSemSincronizacao() const;

private:
    std::string pasta_;
    std::string caminho_;
    std::unique_ptr<platform::ArquivoEmGravacao> arquivo_;
};

// Removes the partial files that writers killed while writing into `pasta`
// left in it or beside it; those of processes still running are left alone.
// Failures are ignored.
void RemoverTemporariosAbandonados(const std::string& pasta);

}  // namespace exportacao
