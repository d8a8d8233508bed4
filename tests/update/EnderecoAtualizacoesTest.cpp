// Where the downloads come from.
#include "update/EnderecoAtualizacoes.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/PastasTrabalho.h"
#include "net/ClienteHttp.h"
#include "support/VariavelAmbiente.h"

namespace {

using testsupport::VariavelAmbiente;

// The bucket's program objects and the files they become carry the
// system's program suffix; the versions file does not.
TEST(EnderecoAtualizacoes, ObjectAndFileNamesOfThisPlatform) {
#ifdef _WIN32
    const bool windows = true;
#else
    const bool windows = false;
#endif
    const app::PastasTrabalho pastas = app::CalcularPastasTrabalho("/programa/");
    const struct {
        std::string nome, noLinux, noWindows;
    } casos[] = {
        {atualizacao::ObjetoSendQueue(), "integrador-atualizacoes/sendQueueV2/sendQueue",
         "integrador-atualizacoes/sendQueueV2/sendQueue.exe"},
        {atualizacao::ObjetoPrograma("2.01"), "integrador-atualizacoes/VELTRAX_IntegradorV2.01",
         "integrador-atualizacoes/VELTRAX_IntegradorV2.01.exe"},
        {atualizacao::NomeProgramaNovo("2.01"), "VELTRAX_IntegradorV2.01", "VELTRAX_IntegradorV2.01.exe"},
        {atualizacao::kObjetoVersoes, "integrador-atualizacoes/veltrax_versoes.txt",
         "integrador-atualizacoes/veltrax_versoes.txt"},
        // The folders below the program's get the system's separator.
        {pastas.CaminhoSendQueue, "/programa/Veltrax/sendQueue", "/programa/Veltrax\\sendQueue.exe"},
        {pastas.CaminhoAtualizador, "/programa/VELTRAX_Atualizador", "/programa/VELTRAX_Atualizador.exe"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.nome, windows ? c.noWindows : c.noLinux);
    // Every downloaded version's name begins alike, whatever its suffix.
    EXPECT_EQ(atualizacao::NomeProgramaNovo("2.01").rfind(atualizacao::kPrefixoProgramaNovo, 0), 0u);
}

// Programs come over HTTPS, or over plain HTTP only from this machine.
TEST(EnderecoAtualizacoes, TheVariableReplacesTheBucketButNeverAllowsPlainHttpFromElsewhere) {
    struct Caso {
        std::optional<std::string> variavel;
        std::string url;  // empty: refused
    } casos[] = {
        {std::nullopt, std::string(atualizacao::kEnderecoAtualizacoes) + "/integrador-atualizacoes/veltrax_versoes.txt"},
        {"", std::string(atualizacao::kEnderecoAtualizacoes) + "/integrador-atualizacoes/veltrax_versoes.txt"},
        {"http://127.0.0.1:8080/atualizacoes/", "http://127.0.0.1:8080/atualizacoes/integrador-atualizacoes/veltrax_versoes.txt"},
        {"http://localhost:8080", "http://localhost:8080/integrador-atualizacoes/veltrax_versoes.txt"},
        {"http://127.9.9.9", "http://127.9.9.9/integrador-atualizacoes/veltrax_versoes.txt"},
        {"http://[::1]:81/b", "http://[::1]:81/b/integrador-atualizacoes/veltrax_versoes.txt"},
        {"https://espelho.corretora.com.br/veltrax", "https://espelho.corretora.com.br/veltrax/integrador-atualizacoes/veltrax_versoes.txt"},
        {"http://espelho.corretora.com.br/veltrax", ""},
        {"http://127.0.0.1.espelho.com.br/veltrax", ""},
        {"http://localhost.espelho.com.br", ""},
        {"ftp://127.0.0.1/veltrax", ""},
        {"espelho/veltrax", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.variavel.value_or("(not set)"));
        VariavelAmbiente v(atualizacao::kVariavelEndereco, c.variavel);
        if (c.url.empty()) {
            EXPECT_THROW(atualizacao::UrlObjeto(atualizacao::kObjetoVersoes), rede::ErroHttp);
        } else {
            EXPECT_EQ(atualizacao::UrlObjeto(atualizacao::kObjetoVersoes), c.url);
        }
    }
}

}  // namespace

namespace {

// Plain HTTP is allowed to this machine only: the loopback network as a
// dotted quad of four plain decimal numbers (as the system's own address
// parser reads it), localhost, [::1]; any other spelling is another host.
TEST(EnderecoNaPropriaMaquina, TheLoopbackNetworkLocalhostAndTheIpv6LoopbackOnly) {
    const std::pair<const char*, bool> casos[] = {
        {"http://127.0.0.1:9000", true},       {"http://127.255.255.254/x", true}, {"http://user@127.0.0.1", true},
        {"http://LOCALHOST:80", true},         {"http://[::1]:8080", true},        {"http://128.0.0.1", false},
        {"http://126.0.0.1", false},           {"http://127.0.0.01", false},       {"http://0127.0.0.1", false},
        {"http://127.1", false},               {"http://127.0.0.1.exemplo.com", false},
        {"http://127.0.0.256", false},         {"http://127.0.0.", false},         {"http://127..0.1", false},
        {"http://+127.0.0.1", false},          {"http://1270.0.0.1", false},       {"http://exemplo.com", false},
        {"sem-esquema", false},
    };
    for (const auto& [url, local] : casos) EXPECT_EQ(atualizacao::EnderecoNaPropriaMaquina(url), local) << url;
}

}  // namespace
