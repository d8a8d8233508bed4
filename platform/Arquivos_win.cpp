#include "platform/Arquivos.h"

#include <cerrno>
#include <string>

#include "platform/Arquivos_win.h"
#include "platform/Processo.h"

namespace platform {

using win::Alca;

namespace win {

int criarPastaCom(const std::string& pasta, SegurancaPrivada& seguranca) {
    // Without its access list the folder would get the one it inherits.
    if (!seguranca.atributos()) return seguranca.erro();
    return ::CreateDirectoryW(caminhoArquivo(pasta).c_str(), seguranca.atributos()) ? 0 : ultimoErro();
}

int acrescentarArquivoCom(const std::string& caminho, std::string_view texto, SegurancaPrivada& seguranca) {
    // FILE_APPEND_DATA alone: every write goes to the end of the file, as
    // O_APPEND does. Without its access list only an existing file is
    // opened: a new one would get the folder's inherited access.
    const DWORD criar = seguranca.atributos() ? OPEN_ALWAYS : OPEN_EXISTING;
    Alca arquivo(::CreateFileW(caminhoArquivo(caminho).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, seguranca.atributos(), criar,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!arquivo.valida()) {
        const DWORD erro = ::GetLastError();
        return erro == ERROR_FILE_NOT_FOUND && seguranca.erro() ? seguranca.erro() : errnoDe(erro);
    }
    DWORD escrito = 0;
    if (!::WriteFile(arquivo.get(), texto.data(), static_cast<DWORD>(texto.size()), &escrito, nullptr))
        return ultimoErro();
    return escrito == texto.size() ? 0 : EIO;
}

}  // namespace win

int criarPastaPrivada(const std::string& pasta) {
    win::SegurancaPrivada seguranca(true);
    return win::criarPastaCom(pasta, seguranca);
}

int acrescentarArquivoPrivado(const std::string& caminho, std::string_view texto) {
    win::SegurancaPrivada seguranca(false);
    return win::acrescentarArquivoCom(caminho, texto, seguranca);
}

int sincronizarNoDisco(const std::string& caminho, bool pasta) {
    // Windows offers no documented flush of a folder's names: this does
    // nothing. The renames that must be durable go through renomearDuravel
    // and the whole-file writes (flushed after the rename, or written
    // through); other changes of names (links, removals) reach the disk when
    // the file system writes its log.
    if (pasta) return 0;
    Alca arquivo(::CreateFileW(win::caminhoArquivo(caminho).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!arquivo.valida()) return win::ultimoErro();
    return ::FlushFileBuffers(arquivo.get()) ? 0 : win::ultimoErro();
}

int pastaGravavel(const std::string& pasta) {
    const DWORD atributos = ::GetFileAttributesW(win::caminhoArquivo(pasta).c_str());
    if (atributos == INVALID_FILE_ATTRIBUTES) return win::ultimoErro();
    if (!(atributos & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
    const std::string teste = pasta + ".gravavel-" + std::to_string(idProcesso()) + "-" +
                              std::to_string(::GetCurrentThreadId());
    Alca arquivo(::CreateFileW(win::caminhoArquivo(teste).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!arquivo.valida()) return win::ultimoErro();
    DWORD escrito = 0;
    if (!::WriteFile(arquivo.get(), "0", 1, &escrito, nullptr)) return win::ultimoErro();
    return escrito == 1 ? 0 : EIO;
}

int podeExecutar(const std::string& arquivo) {
    Alca a(::CreateFileW(win::caminhoArquivo(arquivo).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return a.valida() ? 0 : win::ultimoErro();
}

namespace {

// The volume and index that identify a file, through a handle that asks
// for no access (so also on a running program's file).
bool identidade(const std::string& caminho, BY_HANDLE_FILE_INFORMATION& info) {
    win::Alca a(::CreateFileW(win::caminhoArquivo(caminho).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return a.valida() && ::GetFileInformationByHandle(a.get(), &info);
}

}  // namespace

bool mesmoArquivo(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!identidade(a, ia) || !identidade(b, ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

int errnoDoErro(const std::error_code& erro) {
    if (erro.category() == std::generic_category()) return erro.value();
    return win::errnoDe(static_cast<DWORD>(erro.value()));
}

}  // namespace platform
