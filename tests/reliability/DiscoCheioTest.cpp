// A queue folder whose file system fills up under the walk: the run stops at
// once with one line, counts only what it marked, exits with 1, and the next
// run with space finishes the queue.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "db/Connection.h"
#include "reliability/InstalacaoTeste.h"
#include "support/ProgramaTeste.h"
#include "support/TestDatabase.h"

namespace {

using namespace std::chrono_literals;
using confiabilidade::InstalacaoTeste;
using testsupport::FbMode;
namespace fs = std::filesystem;

std::vector<std::string> LinhasDeLog(const InstalacaoTeste& inst) {
    std::vector<std::string> linhas;
    for (const auto& f : confiabilidade::Arquivos(inst.pasta() / "Veltrax" / "logs")) {
        const std::string texto = testsupport::readFile(inst.pasta() / "Veltrax" / "logs" / f);
        // Each entry begins with its time stamp.
        static const std::regex inicio(R"(^\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2} - )");
        std::size_t pos = 0;
        while (pos < texto.size()) {
            const std::size_t fim = texto.find('\n', pos);
            const std::string linha = texto.substr(pos, fim == std::string::npos ? std::string::npos : fim - pos);
            if (std::regex_search(linha, inicio)) linhas.push_back(linha);
            pos = fim == std::string::npos ? texto.size() : fim + 1;
        }
    }
    return linhas;
}

// A tmpfs of the given size mounted on the queue folder while it lives.
class FilaEmDiscoPequeno {
public:
    FilaEmDiscoPequeno(const fs::path& pasta, const char* tamanho) : pasta_(pasta) {
        fs::create_directories(pasta_);
        montado_ = std::system(("mount -t tmpfs -o size=" + std::string(tamanho) + " veltrax-fila-teste '" +
                                pasta_.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~FilaEmDiscoPequeno() {
        if (montado_) std::system(("umount '" + pasta_.string() + "'").c_str());
    }
    bool montado() const { return montado_; }
    void aumentar(const char* tamanho) {
        ASSERT_EQ(std::system(("mount -o remount,size=" + std::string(tamanho) + " '" + pasta_.string() + "'").c_str()), 0);
    }

private:
    fs::path pasta_;
    bool montado_ = false;
};

TEST(DiscoCheio, AFullQueueFolderStopsTheRunWithOneLineAndTheNextRunWithSpaceFinishes) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    InstalacaoTeste inst(3000, FbMode::Embedded);
    FilaEmDiscoPequeno disco(inst.pastaFila(), "256k");
    if (!disco.montado()) GTEST_SKIP() << "tmpfs cannot be mounted here";

    auto r = testsupport::ExecutarIntegrador(inst.pasta(), {"--sincronizar"}, 300000);
    ASSERT_TRUE(r.terminou) << r.saida;
    EXPECT_EQ(r.codigoSaida, 1) << r.saida;
    const auto linhas = LinhasDeLog(inst);
    EXPECT_LE(linhas.size(), 3u);
    ASSERT_FALSE(linhas.empty());
    const std::string& linha = linhas.front();
    EXPECT_NE(linha.find("Envio interrompido: a pasta " + inst.pastaFila().string()), std::string::npos) << linha;
    EXPECT_NE(linha.find("No space left on device"), std::string::npos) << linha;
    EXPECT_NE(linha.find("KiB livres"), std::string::npos) << linha;

    db::Connection d;
    inst.abrirDados(d);
    const auto fila = confiabilidade::LerFila(d);
    // The walk goes in CODIGO order: it handled every entry before the first
    // one it left, and the end row counts exactly those.
    std::int32_t primeiraDeixada = 0;
    std::int64_t marcadas = 0, tratadas = 0;
    for (const auto& [codigo, e] : fila) {
        marcadas += e.enviado == "T";
        if (!primeiraDeixada && e.enviado == "F" && !confiabilidade::AguardaUpload(e)) primeiraDeixada = codigo;
    }
    for (const auto& [codigo, e] : fila) tratadas += codigo < primeiraDeixada;
    ASSERT_GT(primeiraDeixada, 0) << "the whole queue fitted";
    EXPECT_GT(marcadas, 0);
    EXPECT_LT(marcadas, 3000);
    EXPECT_EQ(confiabilidade::RegistrosUltimaLinha(d), tratadas);
    // Every mark has its document (delivered by the transmitter after the stop).
    const auto entregues = confiabilidade::Arquivos(inst.pastaEntregues());
    for (const auto& [codigo, e] : fila)
        if (e.enviado == "T") EXPECT_TRUE(entregues.count(e.arquivo(codigo))) << e.arquivo(codigo);
    d.close();

    disco.aumentar("512m");
    auto segunda = testsupport::ExecutarIntegrador(inst.pasta(), {"--sincronizar"}, 300000);
    EXPECT_EQ(segunda.codigoSaida, 0) << segunda.saida;
    inst.abrirDados(d);
    for (const auto& [codigo, e] : confiabilidade::LerFila(d))
        if (!confiabilidade::AguardaUpload(e)) {
            EXPECT_EQ(e.enviado, "T") << e.arquivo(codigo);
        }
}

}  // namespace
