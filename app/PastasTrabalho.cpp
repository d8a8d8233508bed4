#include "app/PastasTrabalho.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <filesystem>

namespace app {

PastasTrabalho CalcularPastasTrabalho(const std::string& pastaPrograma) {
    PastasTrabalho p;
    p.PastaVeltrax = pastaPrograma + "Veltrax/";
    p.CaminhoSendQueue = p.PastaVeltrax + kNomeSendQueue;
    p.PastaLogs = p.PastaVeltrax + "logs/";
    p.PastaJson = p.PastaVeltrax + "json/";
    p.PastaFila = p.PastaVeltrax + "fila/";
    p.CaminhoAtualizador = pastaPrograma + kNomeAtualizador;
    return p;
}

void CriarPastaSeNaoExiste(const std::string& pasta) {
    // Documents hold the broker's data (user passwords among them): a folder
    // made here is its owner's alone. An existing folder keeps its modes.
    std::error_code ec;
    if (!std::filesystem::is_directory(pasta, ec)) ::mkdir(pasta.c_str(), 0700);
}

int PastaGravavel(const std::string& pasta) {
    struct stat st {};
    if (::stat(pasta.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    std::string modelo = pasta + ".gravavel-XXXXXX";
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) return errno;
    int erro = 0;
    if (::write(fd, "0", 1) != 1) erro = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && erro == 0) erro = errno;
    ::unlink(modelo.c_str());
    return erro;
}

void ExcluirArquivoSeExiste(const std::string& caminho) {
    std::error_code ec;
    if (std::filesystem::exists(caminho, ec)) std::filesystem::remove(caminho, ec);
}

}  // namespace app
