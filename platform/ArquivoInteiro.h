#pragma once
// Writing a whole file into a folder so that it appears complete under its
// name or not at all: a data file readable and writable by its owner only
// (0600), a program file executable by everybody (0755).
//
// The file is written unnamed in the folder itself (on the folder's own file
// system, whatever links or mounts lead there) and given its name once
// complete; where the file system cannot create unnamed files (and always on
// Windows), it is written as ".<name>.<unique>.tmp-<process id>" in the
// folder and renamed. On Windows the rename replaces the old file also while
// a reader holds it open sharing delete, and waits up to two seconds for a
// reader that does not share it to let go (EACCES when it still holds it
// then); "owner only" is an access list for the current user alone, and a
// program file has the folder's. A file of that form whose process no longer
// runs is debris of a killed writer (removerTemporariosAbandonados).
//
// Durable writes: the file's data reach the disk before it gets its name, and
// the name reaches the disk (the folder is synchronised) before the call
// returns, so a power cut at any instant leaves either the complete new file
// or none (an existing file of the same name then keeps its old content).
// When the folder's synchronisation fails, the name is taken back (an old
// file it replaced is gone then too) and the error returned. A file system
// that does not offer synchronising a folder (EINVAL, EOPNOTSUPP: some
// network and FUSE file systems) is no error: the file keeps its name, as
// durable as that file system makes it (pastaSemSincronizacao()).
//
// Thread safety: any thread; two writers of the same name at once leave one
// of the two contents.
#include <string>
#include <string_view>

namespace platform {

enum class Durabilidade { SemSincronizar, NoDisco };
enum class Permissao { SoDono, Programa };

// Writes `conteudo` as `pasta`/`nome`, replacing an existing file. `nome` is
// a plain file name (the caller checks it). Returns 0, or the errno value of
// the step that failed; nothing is left under the name or beside it then.
int gravarArquivoInteiro(const std::string& pasta, const std::string& nome, std::string_view conteudo,
                         Durabilidade durabilidade, Permissao permissao = Permissao::SoDono);

// The same write in pieces, for a file too large to hold in memory (a
// download): the file is created unnamed (or under its temporary name) when
// the object is made, filled by escrever, and gets its name, durably, only in
// concluir. An object that goes away without a successful concluir leaves
// nothing behind.
class ArquivoEmGravacao {
public:
    ArquivoEmGravacao(const std::string& pasta, const std::string& nome, Durabilidade durabilidade,
                      Permissao permissao = Permissao::SoDono);
    ~ArquivoEmGravacao();
    ArquivoEmGravacao(const ArquivoEmGravacao&) = delete;
    ArquivoEmGravacao& operator=(const ArquivoEmGravacao&) = delete;

    // The errno of the first step that failed (opening included), or 0.
    int erro() const { return erro_; }
    // Appends `dados`; the errno of a failed write, or 0 (a failed write
    // makes every later call fail with it).
    int escrever(std::string_view dados);
    // Gives the file its name; returns erro() afterwards.
    int concluir();
    // After a successful concluir: the folder's file system did not offer
    // synchronising the folder, so the name is not known to be on disk.
    bool pastaSemSincronizacao() const { return pastaSemSincronizacao_; }

private:
    int desistir(int erro);
    int sincronizarPasta();

    int dir_ = -1;
    int fd_ = -1;
    bool semNome_ = false;
    bool duravel_ = false;
    bool concluido_ = false;
    bool pastaSemSincronizacao_ = false;
    int erro_ = 0;
    std::string nome_;
    std::string temp_;  // the file's name while it is not yet complete under its own
};

// Removes from `pasta` the temporary files of writers that no longer run;
// those of running processes, this one included, are left alone. Failures
// are ignored.
void removerTemporariosAbandonados(const std::string& pasta);

// The process id in a temporary file name "<anything>.tmp-<digits>", or 0.
long processoDoTemporario(std::string_view nome);

// A temporary name ".<nome>.<counter>-<random>.tmp-<this process's id>" for
// a file this process writes: a new one at every call, so that two writers
// of the same name (two threads) never share their temporary file.
std::string nomeTemporario(const std::string& nome);

}  // namespace platform
