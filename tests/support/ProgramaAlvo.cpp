#include "support/ProgramaAlvo.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "support/TempDir.h"
#include "support/TestDatabase.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::string variavel(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? v : "";
}

fs::path pastaWindows() { return variavel("VELTRAX_TESTE_WINDOWS"); }

// A link to `origem` at `destino`, or a copy where links cannot be made.
void ligar(const fs::path& origem, const fs::path& destino) {
    std::error_code ec;
    fs::remove(destino, ec);
    fs::create_hard_link(origem, destino, ec);
    if (ec) fs::copy_file(origem, destino);
}

}  // namespace

bool AlvoWindows() { return !pastaWindows().empty(); }

FbMode ModoDoAlvo(FbMode pedido) { return AlvoWindows() ? FbMode::Server : pedido; }

std::string SufixoPrograma() { return AlvoWindows() ? ".exe" : ""; }

std::string NomeIntegrador() { return "VELTRAX_Integrador" + SufixoPrograma(); }

std::string NomeTransmissor() { return "sendQueue" + SufixoPrograma(); }

fs::path InstalarProgramaAlvo(const fs::path& pasta) {
    fs::create_directories(pasta);
    if (!AlvoWindows()) {
        ligar(VELTRAX_INTEGRADOR_EXE, pasta / "VELTRAX_Integrador");
        return pasta / "VELTRAX_Integrador";
    }
    const fs::path bin = pastaWindows();
    for (const auto& e : fs::directory_iterator(bin)) {
        const std::string nome = e.path().filename().string();
        const bool biblioteca = e.path().extension() == ".dll" && nome.rfind("fbclient", 0) != 0;
        if (nome == "VELTRAX_Integrador.exe" || biblioteca) ligar(e.path(), pasta / nome);
    }
    fs::create_directories(pasta / "platforms");
    ligar(bin / "platforms" / "qwindows.dll", pasta / "platforms" / "qwindows.dll");
    // A copy, not a link: tests replace it, and must not write through a
    // link into the dependency cache.
    const fs::path cliente = variavel("VELTRAX_TESTE_FBCLIENT");
    if (!cliente.empty()) fs::copy_file(cliente, pasta / "fbclient.dll", fs::copy_options::overwrite_existing);
    return pasta / "VELTRAX_Integrador.exe";
}

std::string BytesTransmissorAlvo() {
    if (AlvoWindows()) return readFile(pastaWindows() / "sendQueue-local.exe");
    return readFile(fs::path(VELTRAX_SOURCE_DIR) / "scripts" / "sendQueue-local");
}

std::vector<std::string> ComandoDoPrograma(const fs::path& programa, const std::vector<std::string>& argumentos) {
    std::vector<std::string> comando;
    if (AlvoWindows()) comando.push_back(variavel("VELTRAX_TESTE_WINE").empty() ? "wine64" : variavel("VELTRAX_TESTE_WINE"));
    comando.push_back(programa.string());
    comando.insert(comando.end(), argumentos.begin(), argumentos.end());
    return comando;
}

std::string PastaVistaPeloAlvo(const fs::path& pasta) {
    std::string texto = fs::absolute(pasta).string();
    if (!AlvoWindows()) return texto + "/";
    std::replace(texto.begin(), texto.end(), '/', '\\');
    return "Z:" + texto + "\\";
}

std::string TextoDoConsole(std::string texto) {
    if (!AlvoWindows()) return texto;
    std::string r;
    r.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i)
        if (!(texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')) r += texto[i];
    return r;
}

std::vector<std::pair<std::string, std::string>> AmbienteDoAlvo() {
    if (!AlvoWindows()) return {};
    if (variavel("WINEPREFIX").empty()) throw std::runtime_error("VELTRAX_TESTE_WINDOWS needs WINEPREFIX");
    return {{"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

}  // namespace testsupport
