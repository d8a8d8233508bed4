#include "update/ProgramaExecutavel.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Arquivos.h"
#include "platform/CaminhoUtf8.h"
#include "platform/ExecutarComLimite.h"
#include "platform/Processo.h"

namespace atualizacao {
namespace {

// The first bytes of a file: enough for an ELF identification, its type and
// machine, or a "#!" line.
std::string inicioDoArquivo(const std::string& arquivo, size_t n) {
    std::ifstream f(platform::caminhoUtf8(arquivo), std::ios::binary);
    std::string r(n, '\0');
    f.read(r.data(), static_cast<std::streamsize>(n));
    r.resize(static_cast<size_t>(f.gcount()));
    return r;
}

constexpr size_t kCabecalhoElf = 20;  // e_ident (16), e_type (2), e_machine (2)

bool ehElf(const std::string& c) { return c.size() >= kCabecalhoElf && c.compare(0, 4, "\x7f" "ELF") == 0; }

// Class, byte order and machine as this process's executable has them.
bool mesmaArquitetura(const std::string& c) {
    static const std::string proprio = inicioDoArquivo(platform::caminhoExecutavel(), kCabecalhoElf);
    if (!ehElf(c) || !ehElf(proprio)) return false;
    const bool bigEndian = c[5] == 2;
    const unsigned tipo = bigEndian ? (static_cast<unsigned char>(c[16]) << 8) | static_cast<unsigned char>(c[17])
                                    : (static_cast<unsigned char>(c[17]) << 8) | static_cast<unsigned char>(c[16]);
    const bool executavel = tipo == 2 || tipo == 3;  // ET_EXEC, ET_DYN
    return executavel && c[4] == proprio[4] && c[5] == proprio[5] && c.compare(18, 2, proprio, 18, 2) == 0;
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

// The interpreter named on a "#!" line, or empty.
std::string interpretador(const std::string& c) {
    if (c.compare(0, 2, "#!") != 0) return {};
    std::string linha = c.substr(2, c.find('\n') == std::string::npos ? std::string::npos : c.find('\n') - 2);
    const auto inicio = linha.find_first_not_of(" \t");
    if (inicio == std::string::npos) return {};
    linha = linha.substr(inicio);
    return linha.substr(0, linha.find_first_of(" \t\r"));
}

const char* kNaoEhPrograma = "não é um programa deste sistema";

}  // namespace

std::string MotivoNaoExecutavel(const std::string& arquivo) {
    if (std::string m = tamanhoOuVazio(arquivo); !m.empty()) return m;
    if (const int erro = platform::podeExecutar(arquivo))
        return std::string("sem permissão de execução: ") + std::strerror(erro);
    const std::string c = inicioDoArquivo(arquivo, 256);
    if (ehElf(c)) return mesmaArquitetura(c) ? std::string() : std::string(kNaoEhPrograma) + " (ELF de outra arquitetura)";
    const std::string interp = interpretador(c);
    if (interp.empty()) return std::string(kNaoEhPrograma) + " (nem ELF nem script com \"#!\")";
    if (const int erro = platform::podeExecutar(interp))
        return "o interpretador \"" + interp + "\" do script não pode ser executado: " + std::strerror(erro);
    return {};
}

std::string MotivoNaoProgramaDestaMaquina(const std::string& arquivo) {
    if (std::string m = tamanhoOuVazio(arquivo); !m.empty()) return m;
    const std::string c = inicioDoArquivo(arquivo, kCabecalhoElf);
    if (!ehElf(c)) return std::string(kNaoEhPrograma) + " (não é ELF)";
    if (!mesmaArquitetura(c)) return std::string(kNaoEhPrograma) + " (ELF de outra arquitetura)";
    return {};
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
