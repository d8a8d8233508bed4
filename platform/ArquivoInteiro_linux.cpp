#include "platform/ArquivoInteiro.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "platform/Processo.h"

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

std::string nomeTemporario(const std::string& nome) { return "." + nome + ".tmp-" + std::to_string(idProcesso()); }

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

}  // namespace

int gravarArquivoInteiro(const std::string& pasta, const std::string& nome, std::string_view conteudo,
                         Durabilidade durabilidade, Permissao permissao) {
    const bool duravel = durabilidade == Durabilidade::NoDisco;
    Descritor dir(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir < 0) return errno;
    std::string temp;  // the file's name while it is not yet complete under its own
    Descritor fd(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kSoDono));
    const bool semNome = fd >= 0;
    if (!semNome) {
        if (!semArquivoSemNome(errno)) return errno;
        temp = nomeTemporario(nome);
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kSoDono);
        if (fd < 0) return errno;
    }
    auto desistir = [&](int erro) {
        if (!temp.empty()) ::unlinkat(dir, temp.c_str(), 0);
        return erro;
    };
    // A program gets its modes whatever the umask says: it must run.
    if (permissao == Permissao::Programa && ::fchmod(fd, kPrograma) != 0) return desistir(errno);
    if (int erro = escreverTudo(fd, conteudo)) return desistir(erro);
    if (duravel && ::fdatasync(fd) != 0) return desistir(errno);
    if (semNome) {
        if (int erro = nomear(fd, dir, nome, temp)) return erro;
        if (temp.empty()) {  // named directly: nothing to rename
            if (int erro = fd.fechar()) {
                ::unlinkat(dir, nome.c_str(), 0);
                return erro;
            }
            return duravel && ::fsync(dir) != 0 ? errno : 0;
        }
    }
    if (int erro = fd.fechar()) return desistir(erro);
    if (::renameat(dir, temp.c_str(), dir, nome.c_str()) != 0) return desistir(errno);
    return duravel && ::fsync(dir) != 0 ? errno : 0;
}

long processoDoTemporario(std::string_view nome) {
    const auto marca = nome.rfind(".tmp-");
    if (marca == std::string_view::npos) return 0;
    const std::string_view digitos = nome.substr(marca + 5);
    long id = 0;
    auto r = std::from_chars(digitos.data(), digitos.data() + digitos.size(), id);
    if (digitos.empty() || r.ec != std::errc() || r.ptr != digitos.data() + digitos.size()) return 0;
    return id > 0 ? id : 0;
}

void removerTemporariosAbandonados(const std::string& pasta) {
    DIR* d = ::opendir(pasta.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string_view nome = e->d_name;
        if (nome.size() < 2 || nome[0] != '.') continue;
        const long dono = processoDoTemporario(nome);
        if (dono > 0 && !processoExiste(dono)) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace platform
