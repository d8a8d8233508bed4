#include "platform/Arquivos.h"

#include <cerrno>
#include <string>

#include "platform/Processo.h"
#include "platform/Windows_win.h"

namespace platform {

using win::Alca;
using win::largo;

int criarPastaPrivada(const std::string& pasta) {
    win::SegurancaPrivada seguranca(true);
    return ::CreateDirectoryW(largo(pasta).c_str(), seguranca.atributos()) ? 0 : win::ultimoErro();
}

int acrescentarArquivoPrivado(const std::string& caminho, std::string_view texto) {
    win::SegurancaPrivada seguranca(false);
    // FILE_APPEND_DATA alone: every write goes to the end of the file, as
    // O_APPEND does.
    Alca arquivo(::CreateFileW(largo(caminho).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, seguranca.atributos(),
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!arquivo.valida()) return win::ultimoErro();
    DWORD escrito = 0;
    if (!::WriteFile(arquivo.get(), texto.data(), static_cast<DWORD>(texto.size()), &escrito, nullptr))
        return win::ultimoErro();
    return escrito == texto.size() ? 0 : EIO;
}

int sincronizarNoDisco(const std::string& caminho, bool pasta) {
    // Windows offers no documented flush of a folder's names: this does
    // nothing. The renames that must be durable go through renomearDuravel
    // and the whole-file writes (flushed after the rename, or written
    // through); other changes of names (links, removals) reach the disk when
    // the file system writes its log.
    if (pasta) return 0;
    Alca arquivo(::CreateFileW(largo(caminho).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!arquivo.valida()) return win::ultimoErro();
    return ::FlushFileBuffers(arquivo.get()) ? 0 : win::ultimoErro();
}

int pastaGravavel(const std::string& pasta) {
    const DWORD atributos = ::GetFileAttributesW(largo(pasta).c_str());
    if (atributos == INVALID_FILE_ATTRIBUTES) return win::ultimoErro();
    if (!(atributos & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
    const std::string teste = pasta + ".gravavel-" + std::to_string(idProcesso()) + "-" +
                              std::to_string(::GetCurrentThreadId());
    Alca arquivo(::CreateFileW(largo(teste).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!arquivo.valida()) return win::ultimoErro();
    DWORD escrito = 0;
    if (!::WriteFile(arquivo.get(), "0", 1, &escrito, nullptr)) return win::ultimoErro();
    return escrito == 1 ? 0 : EIO;
}

int podeExecutar(const std::string& arquivo) {
    Alca a(::CreateFileW(largo(arquivo).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return a.valida() ? 0 : win::ultimoErro();
}

}  // namespace platform
