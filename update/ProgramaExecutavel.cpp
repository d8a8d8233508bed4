#include "update/ProgramaExecutavel.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Arquivos.h"
#include "platform/CaminhoUtf8.h"
#include "platform/ExecutarComLimite.h"
#include "platform/FormatoPrograma.h"
#include "platform/Processo.h"

namespace atualizacao {
namespace {

// The first bytes of a file: enough for the headers of a program or a "#!"
// line.
std::string inicioDoArquivo(const std::string& arquivo, size_t n) {
    std::ifstream f(platform::caminhoUtf8(arquivo), std::ios::binary);
    std::string r(n, '\0');
    f.read(r.data(), static_cast<std::streamsize>(n));
    r.resize(static_cast<size_t>(f.gcount()));
    return r;
}

// Why `c` is not a program of this system's format for this process's
// machine; "" when it is one.
std::string motivoDoFormato(const std::string& c) {
    static const std::string proprio = inicioDoArquivo(platform::caminhoExecutavel(), platform::kInicioPrograma);
    return platform::MotivoNaoProgramaDoFormato(platform::kFormatoPrograma, c, proprio);
}

std::string tamanhoOuVazio(const std::string& arquivo) {
    namespace fs = std::filesystem;
    const fs::path p = platform::caminhoUtf8(arquivo);
    std::error_code ec;
    const fs::file_status estado = fs::status(p, ec);
    if (ec) return "arquivo ilegível: " + ec.message();
    if (fs::is_regular_file(estado) && fs::file_size(p, ec) == 0 && !ec) return "arquivo vazio";
    return {};
}

bool ehScript(const std::string& c) { return c.compare(0, 2, "#!") == 0; }

// The interpreter named on a "#!" line, or empty.
std::string interpretador(const std::string& c) {
    if (!ehScript(c)) return {};
    std::string linha = c.substr(2, c.find('\n') == std::string::npos ? std::string::npos : c.find('\n') - 2);
    const auto inicio = linha.find_first_not_of(" \t");
    if (inicio == std::string::npos) return {};
    linha = linha.substr(inicio);
    return linha.substr(0, linha.find_first_of(" \t\r"));
}

const char* kNaoEhPrograma = "não é um programa deste sistema";

// kNaoEhPrograma with the detail in parentheses; "" for no detail.
std::string naoEhPrograma(const std::string& detalhe) {
    return detalhe.empty() ? std::string() : std::string(kNaoEhPrograma) + " (" + detalhe + ")";
}

// A name the system would hand to its command interpreter, whatever the
// file holds, is no program.
std::string motivoDoNome(const std::string& arquivo) {
    if (platform::kExecutaArquivosDeComandos && platform::NomeDeArquivoDeComandos(arquivo))
        return naoEhPrograma("arquivo de comandos .bat ou .cmd");
    return {};
}

// Where the system starts scripts: a program of this machine, or a script
// whose interpreter may run.
std::string motivoComScripts(const std::string& c) {
    if (platform::ComecaComoFormato(platform::kFormatoPrograma, c)) return naoEhPrograma(motivoDoFormato(c));
    const std::string interp = interpretador(c);
    if (interp.empty()) return naoEhPrograma("nem ELF nem script com \"#!\"");
    if (const int erro = platform::podeExecutar(interp))
        return "o interpretador \"" + interp + "\" do script não pode ser executado: " + std::strerror(erro);
    return {};
}

// Where the system starts programs only.
std::string motivoSemScripts(const std::string& c) {
    if (ehScript(c)) return naoEhPrograma("script com \"#!\", que este sistema não executa");
    return naoEhPrograma(motivoDoFormato(c));
}

}  // namespace

std::string MotivoNaoExecutavel(const std::string& arquivo) {
    if (std::string m = tamanhoOuVazio(arquivo); !m.empty()) return m;
    if (std::string m = motivoDoNome(arquivo); !m.empty()) return m;
    if (const int erro = platform::podeExecutar(arquivo))
        return std::string("sem permissão de execução: ") + std::strerror(erro);
    const std::string c = inicioDoArquivo(arquivo, platform::kInicioPrograma);
    return platform::kScriptsExecutaveis ? motivoComScripts(c) : motivoSemScripts(c);
}

std::string MotivoNaoProgramaDestaMaquina(const std::string& arquivo) {
    if (std::string m = tamanhoOuVazio(arquivo); !m.empty()) return m;
    if (std::string m = motivoDoNome(arquivo); !m.empty()) return m;
    return naoEhPrograma(motivoDoFormato(inicioDoArquivo(arquivo, platform::kInicioPrograma)));
}

std::string MotivoVersaoDiferente(const std::string& arquivo, const std::string& versao,
                                  std::chrono::milliseconds limite) {
    const auto r = platform::executarComLimite(arquivo, {"--versao"}, {}, "", limite, 256);
    if (!r.terminouNormalmente() || r.codigo != 0) return "--versao: " + platform::DescreverFim(r, limite);
    std::string lida = r.saida;
    if (!lida.empty() && lida.back() == '\n') lida.pop_back();
    if (!lida.empty() && lida.back() == '\r') lida.pop_back();
    if (lida != versao) {
        std::string mostrada;
        for (char c : lida.substr(0, 40)) mostrada += (static_cast<unsigned char>(c) < ' ') ? ' ' : c;
        return "--versao respondeu \"" + mostrada + "\", não \"" + versao + "\"";
    }
    return {};
}

}  // namespace atualizacao
