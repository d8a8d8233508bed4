#include "platform/ArquivoInteiro.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/Windows_win.h"

namespace platform {
namespace {

HANDLE alcaDe(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int escreverTudo(HANDLE arquivo, std::string_view conteudo) {
    while (!conteudo.empty()) {
        const DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(conteudo.size(), 1u << 30));
        DWORD escrito = 0;
        if (!::WriteFile(arquivo, conteudo.data(), pedir, &escrito, nullptr)) return win::ultimoErro();
        if (escrito == 0) return EIO;
        conteudo.remove_prefix(escrito);
    }
    return 0;
}

std::string juntar(const std::string& pasta, const std::string& nome) {
    if (pasta.empty()) return nome;
    const char ultimo = pasta.back();
    return ultimo == '/' || ultimo == '\\' ? pasta + nome : pasta + "\\" + nome;
}

}  // namespace

// Windows has no unnamed files: the file is always written under its
// temporary name and moved over its own. nome_ and temp_ hold full paths.
ArquivoEmGravacao::ArquivoEmGravacao(const std::string& pasta, const std::string& nome, Durabilidade durabilidade,
                                     Permissao permissao)
    : duravel_(durabilidade == Durabilidade::NoDisco), nome_(juntar(pasta, nome)) {
    const DWORD atributos = ::GetFileAttributesW(win::caminhoArquivo(pasta).c_str());
    if (atributos == INVALID_FILE_ATTRIBUTES || !(atributos & FILE_ATTRIBUTE_DIRECTORY)) {
        erro_ = atributos == INVALID_FILE_ATTRIBUTES ? win::ultimoErro() : ENOTDIR;
        return;
    }
    temp_ = juntar(pasta, nomeTemporario(nome));
    // A program keeps the folder's access list (everybody who may use the
    // folder may run it); a data file gets its owner's alone.
    win::SegurancaPrivada seguranca(false);
    if (permissao == Permissao::SoDono && !seguranca.atributos()) {
        // Without its access list the file would get the folder's.
        erro_ = seguranca.erro();
        temp_.clear();
        return;
    }
    HANDLE h = ::CreateFileW(win::caminhoArquivo(temp_).c_str(), GENERIC_WRITE, 0,
                             permissao == Permissao::SoDono ? seguranca.atributos() : nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        erro_ = win::ultimoErro();
        temp_.clear();
        return;
    }
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd_ < 0) {
        ::CloseHandle(h);
        desistir(EMFILE);
    }
}

ArquivoEmGravacao::~ArquivoEmGravacao() {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = -1;
    if (!concluido_ && !erro_) desistir(ECANCELED);
}

int ArquivoEmGravacao::desistir(int erro) {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::DeleteFileW(win::caminhoArquivo(temp_).c_str());
    temp_.clear();
    erro_ = erro;
    return erro;
}

int ArquivoEmGravacao::escrever(std::string_view dados) {
    if (erro_ || concluido_) return erro_ ? erro_ : EBADF;
    if (int erro = escreverTudo(alcaDe(fd_), dados)) return desistir(erro);
    return 0;
}

int ArquivoEmGravacao::concluir() {
    if (erro_ || concluido_) return erro_;
    concluido_ = true;
    if (duravel_ && !::FlushFileBuffers(alcaDe(fd_))) return desistir(win::ultimoErro());
    const int fechar = ::_close(fd_);
    fd_ = -1;
    if (fechar != 0) return desistir(EIO);
    // Also over an old file a reader holds open, and durably when asked.
    if (int erro = win::renomearSubstituindo(win::caminhoArquivo(temp_), win::caminhoArquivo(nome_), duravel_))
        return desistir(erro);
    temp_.clear();
    return 0;
}

}  // namespace platform
