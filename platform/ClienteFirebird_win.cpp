/*
 * Finds and loads fbclient.dll once per process and returns its fb_get_master_interface. It tries
 * the program's folder first, then the default Firebird instance folder named in the registry,
 * then the system search path. An existing candidate that fails to load ends the search with an
 * exception whose reason comes from motivoCarga. carregarClienteFirebird keeps the result in a
 * function-local static.
 */
#include "platform/ClienteFirebird.h"

#include <optional>
#include <vector>

#include "platform/FormatoPrograma.h"
#include "platform/LeituraArquivo.h"
#include "platform/Processo.h"
#include "platform/Windows_win.h"

namespace platform {
namespace {

constexpr const wchar_t* kChaveInstancias = L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";

// The folder of the default Firebird instance as the registry names it.
std::optional<std::wstring> pastaInstalacaoFirebird() {
    DWORD tamanho = 0;
    // The first call asks only for the size in bytes, terminator included. An empty value fails
    // the size test. For example, "C:\Firebird" gives 24 bytes, or 12 characters; wcsnlen trims
    // that to 11, and a backslash is appended.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kChaveInstancias, L"DefaultInstance", RRF_RT_REG_SZ, nullptr, nullptr,
                       &tamanho) != ERROR_SUCCESS || tamanho < sizeof(wchar_t))
        return std::nullopt;
    std::wstring pasta(tamanho / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kChaveInstancias, L"DefaultInstance", RRF_RT_REG_SZ, nullptr, pasta.data(),
                       &tamanho) != ERROR_SUCCESS)
        return std::nullopt;
    pasta.resize(::wcsnlen(pasta.c_str(), pasta.size()));
    if (!pasta.empty() && pasta.back() != L'\\' && pasta.back() != L'/') pasta += L'\\';
    return pasta;
}

bool arquivoExiste(const std::wstring& caminho) {
    const DWORD atributos = ::GetFileAttributesW(caminho.c_str());
    // A folder with that name is not a candidate.
    return atributos != INVALID_FILE_ATTRIBUTES && !(atributos & FILE_ATTRIBUTE_DIRECTORY);
}

std::string motivoCarga(const std::wstring& caminho, DWORD erro) {
    if (erro == ERROR_BAD_EXE_FORMAT) {
        // A bad image format is told apart by the machine field of the file's PE header. An i386
        // file is a 32-bit client; any other machine, or a header that cannot be read, gets the
        // generic reason.
        const auto inicio = lerArquivo(win::estreito(caminho), kInicioPrograma);
        const std::uint16_t maquina = inicio ? MaquinaPe(*inicio) : 0;
        if (maquina == IMAGE_FILE_MACHINE_I386)
            return "é de 32 bits e este programa é de 64 bits; use o cliente de 64 bits do Firebird";
        return "não é uma biblioteca para este Windows de 64 bits";
    }
    // Because this is reached only for a file that exists, ERROR_MOD_NOT_FOUND means one of its
    // dependencies is missing.
    if (erro == ERROR_MOD_NOT_FOUND) return "falta uma biblioteca de que ele depende";
    return "o Windows não o carregou (erro " + std::to_string(erro) + ")";
}

// The candidates in order: beside the program, the host's installation.
std::vector<std::wstring> candidatos() {
    std::vector<std::wstring> lista{win::largo(pastaPrograma()) + L"fbclient.dll"};
    if (auto pasta = pastaInstalacaoFirebird()) {
        lista.push_back(*pasta + L"fbclient.dll");
        lista.push_back(*pasta + L"bin\\fbclient.dll");
    }
    return lista;
}

EntradaClienteFirebird entradaDe(HMODULE biblioteca, const std::string& nome) {
    if (FARPROC entrada = ::GetProcAddress(biblioteca, "fb_get_master_interface"))
        return reinterpret_cast<EntradaClienteFirebird>(reinterpret_cast<void*>(entrada));
    throw ClienteFirebirdIndisponivel("O cliente do Firebird " + nome +
                                      " é anterior à versão 3.0 (não tem a interface fb_get_master_interface).");
}

EntradaClienteFirebird carregar() {
    for (const std::wstring& caminho : candidatos()) {
        // The first existing candidate is either used or reported as an error; a later candidate
        // is never tried after it.
        if (!arquivoExiste(caminho)) continue;
        // Its own folder first for what it depends on (Firebird's zlib, ICU).
        HMODULE biblioteca = ::LoadLibraryExW(caminho.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        const std::string nome = win::estreito(caminho);
        if (!biblioteca)
            throw ClienteFirebirdIndisponivel("O cliente do Firebird " + nome + " não pôde ser carregado: " +
                                              motivoCarga(caminho, ::GetLastError()) + ".");
        return entradaDe(biblioteca, nome);
    }
    // No candidate file exists, so the bare name lets Windows search its own path. Here
    // ERROR_MOD_NOT_FOUND is read as the client itself being absent.
    HMODULE biblioteca = ::LoadLibraryW(L"fbclient.dll");
    if (!biblioteca) {
        const DWORD erro = ::GetLastError();
        if (erro == ERROR_MOD_NOT_FOUND)
            throw ClienteFirebirdIndisponivel(
                "O cliente do Firebird (fbclient.dll) não foi encontrado: nem na pasta do programa, nem na "
                "instalação do Firebird indicada no registro, nem no caminho de busca do sistema. Instale o "
                "Firebird 3 (ou posterior) de 64 bits ou copie o seu fbclient.dll para a pasta do programa.");
        throw ClienteFirebirdIndisponivel("O cliente do Firebird (fbclient.dll, do caminho de busca do sistema) "
                                          "não pôde ser carregado: " + motivoCarga(L"fbclient.dll", erro) + ".");
    }
    wchar_t caminho[MAX_PATH * 4];
    // Later messages name the file that was actually loaded, falling back to the bare name when
    // its path cannot be had.
    const DWORD n = ::GetModuleFileNameW(biblioteca, caminho, static_cast<DWORD>(std::size(caminho)));
    return entradaDe(biblioteca, n ? win::estreito(std::wstring_view(caminho, n)) : "fbclient.dll");
}

}  // namespace

EntradaClienteFirebird carregarClienteFirebird() {
    // A function-local static is initialized once, even with concurrent callers. If carregar
    // throws, initialization is not complete, so the next call searches again.
    static const EntradaClienteFirebird entrada = carregar();
    return entrada;
}

}  // namespace platform
