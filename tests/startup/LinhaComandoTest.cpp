// What the first command-line argument asks of the program.
#include "startup/LinhaComando.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/TFPrincipal.h"
#include "support/ProgramaAlvo.h"
#include "support/ProgramaTeste.h"
#include "support/TempDir.h"

namespace {

using app::Comando;

TEST(LinhaComando, OnlyTheFirstArgumentCounts) {
    struct Caso {
        std::vector<std::string> argumentos;
        Comando comando;
    };
    const Caso casos[] = {
        {{}, Comando::Janela},
        {{"TALU"}, Comando::Automatico},
        {{"talu", "--carga-inicial"}, Comando::Automatico},
        {{"--carga-inicial"}, Comando::CargaInicial},
        {{"--carga-inicial", "TALU"}, Comando::CargaInicial},
        {{"--CARGA-INICIAL"}, Comando::Desconhecido},
        {{"--estado"}, Comando::Estado},
        {{"--estado", "--json"}, Comando::Estado},
        {{"--json", "--estado"}, Comando::Desconhecido},
        {{"talu", "--estado"}, Comando::Automatico},
        {{"--sincronizar"}, Comando::Sincronizar},
        {{"--sincronizar", "--estado"}, Comando::Sincronizar},
        {{"talu", "--sincronizar"}, Comando::Automatico},
        {{"--SINCRONIZAR"}, Comando::Desconhecido},
        {{"--help"}, Comando::Ajuda},
        {{"-h"}, Comando::Ajuda},
        {{"--versao"}, Comando::Versao},
        {{"--versao", "TALU"}, Comando::Versao},
        {{"--VERSAO"}, Comando::Desconhecido},
        {{"--carga"}, Comando::Desconhecido},
        {{"-x"}, Comando::Desconhecido},
        {{"x", "--carga-inicial"}, Comando::Janela},
        {{""}, Comando::Janela},
    };
    for (const Caso& c : casos) {
        std::string texto;
        for (const auto& a : c.argumentos) texto += "[" + a + "]";
        EXPECT_EQ(app::AnalisarLinhaComando(c.argumentos), c.comando) << texto;
    }
}

// A program about to be installed is asked its version: it answers alone on
// one line and touches nothing (no working folder, no run log, no database).
TEST(LinhaComando, VersaoPrintsTheVersionAloneAndTouchesNothing) {
    testsupport::TempDir dir("veltrax-versao");
    testsupport::InstalarExecutavel(dir.path());
    const auto nomes = [&] {
        std::set<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) r.insert(e.path().filename().string());
        return r;
    };
    const auto antes = nomes();  // the program, and on Windows the libraries beside it
    const auto r = testsupport::ExecutarIntegrador(dir.path(), {"--versao"});
    EXPECT_EQ(r.codigoSaida, 0);
    EXPECT_EQ(r.saida, std::string(app::TFPrincipal::VersaoPrograma) + "\n");
    EXPECT_EQ(nomes(), antes);
    EXPECT_EQ(antes.count(testsupport::NomeIntegrador()), 1u);
}

// An operator setting up a scheduler or a service reads --help alone: every
// option and every environment variable the program reads is named there.
TEST(LinhaComando, HelpNamesEveryOptionAndEveryEnvironmentVariable) {
    const std::string ajuda = app::kTextoAjuda;
    for (const char* nome :
         {"TALU", "--sincronizar", "--carga-inicial", "--estado", "--json", "--verificar", "--aviso", "--critico",
          "--versao", "--help", "VELTRAX_S3_ENDPOINT", "VELTRAX_ATUALIZACAO_URL", "VELTRAX_CARGA_INICIAL_ESPERA",
          "VELTRAX_TRANSMISSOR_LIMITE", "VELTRAX_BANCO_LIMITE", "VELTRAX_CARGA_INICIAL_LIMITE", "VELTRAX_LOGS_DIAS", "https_proxy", "http_proxy", "all_proxy", "no_proxy",
          "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TZ"})
        EXPECT_NE(ajuda.find(nome), std::string::npos) << nome;
}

// The usage is read in a terminal of 80 columns: no line wraps; it points at
// the configuration file and the manual page; the variables that only tests
// set are not the operator's business (the developer's guide names them).
TEST(LinhaComando, HelpFitsEightyColumnsAndPointsOnward) {
    const std::string ajuda = app::kTextoAjuda;
    std::size_t inicio = 0;
    while (inicio < ajuda.size()) {
        const std::size_t fim = ajuda.find('\n', inicio);
        const std::string linha = ajuda.substr(inicio, fim - inicio);
        // Columns are characters: UTF-8 continuation bytes take none.
        std::size_t colunas = 0;
        for (unsigned char c : linha) colunas += (c & 0xC0) != 0x80;
        EXPECT_LE(colunas, 80u) << linha;
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    EXPECT_NE(ajuda.find("config/talu.ini"), std::string::npos);
    EXPECT_NE(ajuda.find("man veltrax-integrador"), std::string::npos);
    EXPECT_EQ(ajuda.find("VELTRAX_TESTE"), std::string::npos);
    EXPECT_EQ(ajuda.find("testes"), std::string::npos);
}

}  // namespace
