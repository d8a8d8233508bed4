#include "platform/ArquivoInteiro.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

constexpr mode_t kSoDono = 0600;
constexpr mode_t kPrograma = 0755;

// A descriptor closed on every path.
class Descritor {
public:
    explicit Descritor(int fd = -1) : fd_(fd) {}
    ~Descritor() { fechar(); }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    operator int() const { return fd_; }
    Descritor& operator=(int fd) {
        fechar();
        fd_ = fd;
        return *this;
    }
    // Closes now; the errno of a failed close, or 0.
    int fechar() {
        if (fd_ < 0) return 0;
        int r = ::close(fd_);
        fd_ = -1;
        return r == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int escreverTudo(int fd, std::string_view conteudo) {
    size_t escrito = 0;
    while (escrito < conteudo.size()) {
        ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        escrito += static_cast<size_t>(n);
    }
    return 0;
}

// File systems that cannot create unnamed files say so with one of these.
bool semArquivoSemNome(int erro) { return erro == EOPNOTSUPP || erro == EISDIR || erro == EINVAL; }

// Gives the unnamed file `fd` the name `nome` in `dir`. An existing file of
// that name is replaced at once: the new file is linked under a temporary
// name (filled in `temp`) that the caller renames over it.
int nomear(int fd, int dir, const std::string& nome, std::string& temp) {
    const std::string proprio = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proprio.c_str(), dir, nome.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
    temp = nomeTemporario(nome);
    ::unlinkat(dir, temp.c_str(), 0);
    if (::linkat(AT_FDCWD, proprio.c_str(), dir, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int erro = errno;
    temp.clear();
    return erro;
}

// A folder fsync that fails with one of these is one the file system does
// not offer (some network and FUSE file systems), not a failing disk.
bool pastaNaoSincroniza(int erro) { return erro == EINVAL || erro == EOPNOTSUPP; }

}  // namespace

ArquivoEmGravacao::ArquivoEmGravacao(const std::string& pasta, const std::string& nome, Durabilidade durabilidade,
                                     Permissao permissao)
    : duravel_(durabilidade == Durabilidade::NoDisco), nome_(nome) {
    dir_ = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0) {
        erro_ = errno;
        return;
    }
    fd_ = ::openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kSoDono);
    semNome_ = fd_ >= 0;
    if (!semNome_) {
        if (!semArquivoSemNome(errno)) {
            erro_ = errno;
            return;
        }
        temp_ = nomeTemporario(nome);
        fd_ = ::openat(dir_, temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kSoDono);
        if (fd_ < 0) {
            erro_ = errno;
            temp_.clear();
            return;
        }
    }
    // A program gets its modes whatever the umask says: it must run.
    if (permissao == Permissao::Programa && ::fchmod(fd_, kPrograma) != 0) desistir(errno);
}

ArquivoEmGravacao::~ArquivoEmGravacao() {
    if (!concluido_ && !erro_) desistir(ECANCELED);
    if (fd_ >= 0) ::close(fd_);
    if (dir_ >= 0) ::close(dir_);
}

int ArquivoEmGravacao::desistir(int erro) {
    if (!temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
    temp_.clear();
    erro_ = erro;
    return erro;
}

int ArquivoEmGravacao::escrever(std::string_view dados) {
    if (erro_ || concluido_) return erro_ ? erro_ : EBADF;
    if (int erro = escreverTudo(fd_, dados)) return desistir(erro);
    return 0;
}

int ArquivoEmGravacao::concluir() {
    if (erro_ || concluido_) return erro_;
    concluido_ = true;
    if (duravel_ && ::fdatasync(fd_) != 0) return desistir(errno);
    Descritor fd(fd_);
    fd_ = -1;
    if (semNome_) {
        if (int erro = nomear(fd, dir_, nome_, temp_)) return desistir(erro);
        if (temp_.empty()) {  // named directly: nothing to rename
            if (int erro = fd.fechar()) {
                ::unlinkat(dir_, nome_.c_str(), 0);
                return desistir(erro);
            }
            return sincronizarPasta();
        }
    }
    if (int erro = fd.fechar()) return desistir(erro);
    if (::renameat(dir_, temp_.c_str(), dir_, nome_.c_str()) != 0) return desistir(errno);
    temp_.clear();
    return sincronizarPasta();
}

int ArquivoEmGravacao::sincronizarPasta() {
    if (!duravel_ || ::fsync(dir_) == 0) return 0;
    const int erro = errno;
    if (pastaNaoSincroniza(erro)) {
        pastaSemSincronizacao_ = true;
        return 0;
    }
    // The name may not be on disk: it is taken back, so that nobody relies
    // on a file the call reports as not written.
    ::unlinkat(dir_, nome_.c_str(), 0);
    erro_ = erro;
    return erro;
}

}  // namespace platform
