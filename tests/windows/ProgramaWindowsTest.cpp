// The Windows program under wine, beside the Linux program on the same
// data: it reaches the stand-in databases through the Firebird server on
// loopback with the test-only client, runs its Windows transmitter stand-in
// and uploads to the loopback S3 storage. Run by the Windows build's tests
// (VELTRAX_TESTE_WINDOWS names its bin/ folder); skipped otherwise.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/ConexaoBancos.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "hostdb/BancosHost.h"
#include "hostdb/PastaPrograma.h"
#include "support/BancosTeste.h"
#include "support/ProgramaAlvo.h"
#include "support/ProgramaTeste.h"
#include "support/TempDir.h"
#include "support/VariavelAmbiente.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FbMode;
using testsupport::PastaProgramaTeste;

class ProgramaWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // This process's own client reaches the server with database names
        // in the locale's character set: UTF-8, as the Windows program's
        // are. Set before the client's first use, which fixes it.
        std::setlocale(LC_ALL, "C.UTF-8");
        if (!testsupport::AlvoWindows()) GTEST_SKIP() << "VELTRAX_TESTE_WINDOWS not set (the Windows build's tests set it)";
        if (!testsupport::testServer()) GTEST_SKIP() << "VELTRAX_TEST_FB_SERVER not set";
    }
};

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> Conteudos(const fs::path& pasta) {
    std::map<std::string, std::string> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec)) r[e.path().filename().string()] = testsupport::readFile(e.path());
    return r;
}

// ENVIADO of every entry of a queue table, by CODIGO.
std::map<int, std::string> EstadosFila(const std::string& banco, const char* tabela) {
    db::Connection c;
    c.open(banco, app::ParametrosConexaoHost());
    db::Statement q(c, std::string("SELECT CODIGO, ENVIADO FROM ") + tabela + " ORDER BY CODIGO");
    q.open();
    std::map<int, std::string> r;
    while (q.fetch()) r[static_cast<int>(q.field(0u).asInt64())] = q.field(1u).asText();
    return r;
}

// The Linux program run in `pasta` with the local transmitter script, as the
// Linux tests run it (this process's environment, the default bucket).
int ExecutarLinux(const fs::path& pasta, const std::vector<std::string>& argumentos, std::string* saida = nullptr) {
    const fs::path exe = pasta / "VELTRAX_Integrador";
    if (!fs::exists(exe)) fs::copy_file(VELTRAX_INTEGRADOR_EXE, exe);
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(pasta.string()));
    QStringList args;
    for (const auto& a : argumentos) args << QString::fromStdString(a);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QString::fromStdString(exe.string()), args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(300000)) return -1;
    if (saida) *saida = (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void InstalarTransmissorLinux(const fs::path& pasta) {
    fs::create_directories(pasta / "Veltrax");
    fs::copy_file(fs::path(VELTRAX_SOURCE_DIR) / "scripts" / "sendQueue-local", pasta / "Veltrax" / "sendQueue");
    fs::permissions(pasta / "Veltrax" / "sendQueue", fs::perms::owner_all);
}

TEST_F(ProgramaWindows, TaluDeliversTheSameDocumentsAsTheLinuxProgramAndMarksEveryEntry) {
    const char* s3 = std::getenv("VELTRAX_TEST_S3");
    std::optional<testsupport::VariavelAmbiente> endpoint;
    if (s3) endpoint.emplace("VELTRAX_S3_ENDPOINT", s3);
    PastaProgramaTeste linux(FbMode::Server), windows(FbMode::Server);
    InstalarTransmissorLinux(linux.pasta());

    std::string saidaLinux;
    ASSERT_EQ(ExecutarLinux(linux.pasta(), {"TALU"}, &saidaLinux), 0) << saidaLinux;
    // The Windows program downloads its transmitter (sendQueue.exe) from the
    // loopback bucket, as a new installation does.
    const auto r = testsupport::ExecutarIntegrador(windows.pasta(), {"TALU"}, 300000);
    ASSERT_EQ(r.codigoSaida, 0) << r.saida;
    EXPECT_TRUE(fs::exists(windows.pasta() / "Veltrax" / "sendQueue.exe"));

    const auto esperados = Conteudos(linux.pasta() / "Veltrax" / "entregues");
    const auto entregues = Conteudos(windows.pasta() / "Veltrax" / "entregues");
    ASSERT_FALSE(esperados.empty());
    EXPECT_EQ(entregues.size(), esperados.size());
    for (const auto& [nome, bytes] : esperados) {
        auto d = entregues.find(nome);
        if (d == entregues.end()) ADD_FAILURE() << nome << " was not delivered by the Windows program";
        else EXPECT_EQ(d->second, bytes) << nome << " differs";
    }
    EXPECT_EQ(EstadosFila(windows.bancos().nomeDados, "VELTRAX_FILA"), EstadosFila(linux.bancos().nomeDados, "VELTRAX_FILA"));
    EXPECT_EQ(EstadosFila(windows.bancos().nomeAnexos, "VELTRAX_FILA"),
              EstadosFila(linux.bancos().nomeAnexos, "VELTRAX_FILA"));
    EXPECT_EQ(windows.versoesControle(), linux.versoesControle());
    EXPECT_EQ(windows.textoLog().empty(), linux.textoLog().empty()) << windows.textoLog();
}

// A database in a folder whose name has accents reaches the engine intact.
TEST_F(ProgramaWindows, ADatabasePathWithAccentsOpens) {
    testsupport::TempDir dir("veltrax-acentos");
    const fs::path pasta = dir.path() / "programa";
    const fs::path bancos = dir.path() / "Corretora São João";
    fs::create_directories(bancos);
    fs::permissions(bancos, fs::perms::all);
    const auto b = hostdb::CopiarBancosHost(testsupport::BancosModelo(), bancos, *testsupport::testServer());
    testsupport::AnexosJaNoArmazenamento(b);
    hostdb::EscreverTaluIni(pasta, b.nomeDados);
    testsupport::InstalarTransmissorLocal(pasta);
    const auto r = testsupport::ExecutarIntegrador(pasta, {"--sincronizar"}, 300000);
    EXPECT_EQ(r.codigoSaida, 0) << r.saida;
    EXPECT_EQ(r.saida.find("ERRO"), std::string::npos) << r.saida;
    EXPECT_FALSE(Conteudos(pasta / "Veltrax" / "entregues").empty()) << r.saida;
}

// A Firebird client that is missing or cannot be used: one run-log line
// naming the file and the reason, and the run ends as any failure to open
// the databases does.
TEST_F(ProgramaWindows, AFirebirdClientThatCannotBeLoadedIsNamedWithItsReason) {
    const fs::path bin = std::getenv("VELTRAX_TESTE_WINDOWS");
    // A file of another machine (a 32-bit header) and a client without the
    // 3.0 interface (an older client's entry points only).
    std::string pe32(1024, '\0');
    pe32[0] = 'M', pe32[1] = 'Z', pe32[0x3c] = 0x40;
    pe32[0x40] = 'P', pe32[0x41] = 'E', pe32[0x44] = 0x4c, pe32[0x45] = 0x01;  // IMAGE_FILE_MACHINE_I386
    struct Caso {
        const char* nome;
        std::function<void(const fs::path&)> preparar;
        std::vector<const char*> motivo;
    };
    const std::vector<Caso> casos = {
        {"missing", [](const fs::path& p) { fs::remove(p / "fbclient.dll"); },
         {"fbclient.dll", "não foi encontrado"}},
        {"32-bit",
         [&](const fs::path& p) {
             fs::remove(p / "fbclient.dll");
             testsupport::writeFile(p / "fbclient.dll", pe32);
         },
         {"fbclient.dll", "32 bits"}},
        {"older than 3.0",
         [&](const fs::path& p) {
             fs::remove(p / "fbclient.dll");
             fs::copy_file(bin / "fbclient-antigo.dll", p / "fbclient.dll");
         },
         {"fbclient.dll", "anterior à versão 3.0"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PastaProgramaTeste programa(FbMode::Server);
        testsupport::InstalarExecutavel(programa.pasta());
        caso.preparar(programa.pasta());
        const auto r = testsupport::ExecutarIntegrador(programa.pasta(), {"--sincronizar"}, 120000);
        EXPECT_EQ(r.codigoSaida, 1) << r.saida;
        const std::string log = programa.textoLog();
        EXPECT_NE(log.find("ERRO 1"), std::string::npos) << log;
        for (const char* parte : caso.motivo) EXPECT_NE(log.find(parte), std::string::npos) << parte << "\n" << log;
        EXPECT_NE(r.saida.find("fbclient.dll"), std::string::npos) << r.saida;
    }
}

}  // namespace
