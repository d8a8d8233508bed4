// What a start does first with what an update left: driven in this process
// (the running version is 2.00) in a program folder holding the updater's
// record, the downloaded file, ".old" and the updater as each step of the
// updater leaves them.
#include "update/ConcluirAtualizacao.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/ExecutarPrograma.h"
#include "startup/SequenciaInicio.h"
#include "update/AndamentoAtualizacao.h"
#include "update/DownloadsTeste.h"
#include "update/VersaoDescartada.h"

namespace {

namespace fs = std::filesystem;
using atualizacao::EtapaAtualizacao;
using testsupport::readFile;
using testsupport::writeFile;

class ConcluirAtualizacao : public testsupport::DownloadsTeste {
protected:
    const std::string programaAtual = "programa em execução";
    std::vector<std::string> reexecutados;

    void SetUp() override {
        fs::create_directories(arquivo("Veltrax"));
        writeFile(arquivo("Veltrax/sendQueue"), testsupport::kTransmissorScript);
        fs::permissions(arquivo("Veltrax/sendQueue"), fs::perms::owner_all);
        writeFile(arquivo("VELTRAX_Integrador"), programaAtual);
    }
    // The start's first steps; the exit code when it ended the program.
    std::optional<int> iniciar() {
        app::Ambiente a = programa.ambiente(dialogos, kIdProcesso);
        a.reexecutar = [this](const std::string& p) { reexecutados.push_back(p); };
        app::TFPrincipal p(a);
        p.log.DefinirRelogio(testsupport::InstanteFixo);
        p.log.Inicializar(kIdProcesso);
        return executar([&] { inicio::PrepararPastasTrabalho(p); });
    }
    void registrar(const std::string& versao, EtapaAtualizacao etapa, const std::string& motivo = {}) {
        ASSERT_EQ(atualizacao::GravarAndamento(arquivo("Veltrax").string() + "/", {versao, etapa, motivo}), 0);
    }
    bool descartada(const std::string& versao) {
        return atualizacao::DescartadaRecentemente(arquivo("Veltrax").string() + "/", versao);
    }
    // Nothing of an update is left; the program file is still `esperado`.
    void semRestos(const std::string& esperado) {
        EXPECT_EQ(readFile(arquivo("VELTRAX_Integrador")), esperado);
        for (const char* nome : {"VELTRAX_Integrador.old", "VELTRAX_Atualizador", "VELTRAX_IntegradorV2.01",
                                 "Veltrax/atualizacao_andamento.txt"})
            EXPECT_FALSE(fs::exists(arquivo(nome))) << nome;
    }
};

// Each record the updater leaves, with the files that go with it: one
// run-log line says what became of the update, and the leftovers go.
TEST_F(ConcluirAtualizacao, EachRecordOfTheUpdaterEndsInOneLineAndNoLeftovers) {
    struct Caso {
        const char* nome;
        const char* versao;
        EtapaAtualizacao etapa;
        bool baixado;  // the downloaded file is still there
        const char* linha;
        bool descartada;
    } casos[] = {
        {"the new version passed and runs", "2.00", EtapaAtualizacao::Aprovada, false, "Atualizado para 2.00", false},
        {"passed, stopped before the rename", "2.01", EtapaAtualizacao::Aprovada, true,
         "Atualização 2.01 interrompida antes da troca do programa; versão 2.00 mantida", false},
        {"undone by the updater", "2.01", EtapaAtualizacao::Desfeita, false,
         "Atualização 2.01 desfeita: o motivo; versão 2.00 mantida", false},
        {"stopped during the tests", "2.01", EtapaAtualizacao::Testando, true,
         "Atualização 2.01 interrompida antes do teste; versão 2.00 mantida", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        registrar(c.versao, c.etapa, "o motivo");
        writeFile(arquivo("VELTRAX_Atualizador"), "atualizador");
        if (c.etapa == EtapaAtualizacao::Aprovada) fs::create_hard_link(arquivo("VELTRAX_Integrador"), arquivo("VELTRAX_Integrador.old"));
        if (c.baixado) writeFile(arquivo("VELTRAX_IntegradorV2.01"), "novo");
        EXPECT_EQ(iniciar(), std::nullopt);
        semRestos(programaAtual);
        EXPECT_EQ(log(), std::string(kCarimbo) + c.linha + "\r\n");
        EXPECT_EQ(descartada("2.01"), c.descartada);
        fs::remove(arquivo("Veltrax/logs/integrador-4312-1.log"));
        fs::remove(arquivo("Veltrax/atualizacao_descartada.txt"));
        // The next start has nothing to say.
        EXPECT_EQ(iniciar(), std::nullopt);
        EXPECT_EQ(log(), "");
    }
}

// The updater and its test child killed while the new program hung: the
// test still running is ended by the next start, so nothing untested runs on.
TEST_F(ConcluirAtualizacao, AStartUpTestLeftRunningIsEnded) {
    fs::copy_file("/bin/sleep", arquivo("VELTRAX_IntegradorV2.01"));
    const auto teste = platform::iniciarPrograma(arquivo("VELTRAX_IntegradorV2.01").string(), {"60"}, "");
    ASSERT_TRUE(teste);
    registrar("2.01", EtapaAtualizacao::Testando);
    EXPECT_EQ(iniciar(), std::nullopt);
    const auto fim = platform::aguardarFimPrograma(*teste, nullptr);
    EXPECT_TRUE(fim.porSinal);
    EXPECT_EQ(fim.codigo, SIGKILL);
    semRestos(programaAtual);
    EXPECT_TRUE(descartada("2.01"));
}

// A start made while the updater still runs (the host starts one every 15
// minutes) leaves everything to it: the old program is its way back.
TEST_F(ConcluirAtualizacao, AStartWhileTheUpdaterRunsLeavesEverythingAlone) {
    fs::copy_file("/bin/sleep", arquivo("VELTRAX_Atualizador"));
    writeFile(arquivo("VELTRAX_Integrador.old"), "programa antigo");
    registrar("2.01", EtapaAtualizacao::Testando);
    const auto atualizador = platform::iniciarPrograma(arquivo("VELTRAX_Atualizador").string(), {"60"}, "");
    ASSERT_TRUE(atualizador);
    EXPECT_EQ(iniciar(), std::nullopt);
    EXPECT_TRUE(fs::exists(arquivo("VELTRAX_Atualizador")));
    EXPECT_EQ(readFile(arquivo("VELTRAX_Integrador.old")), "programa antigo");
    EXPECT_TRUE(fs::exists(arquivo("Veltrax/atualizacao_andamento.txt")));
    EXPECT_EQ(log(), "");
    platform::encerrarPrograma(*atualizador, true);
    platform::aguardarFimPrograma(*atualizador, nullptr);
}

// Without a record (an updater that kept none was stopped during its test
// after the swap), ".old" is another program than the running one: when it
// runs here and answers "--versao" it goes back under the program's name,
// the running version is discarded for a day and the start goes on as the
// restored program. Anything else under ".old" is no way back and goes.
TEST_F(ConcluirAtualizacao, WithoutARecordAnOldProgramThatRunsIsPutBack) {
    const std::string antigo = testsupport::ProgramaQueResponde("1.99");
    writeFile(arquivo("VELTRAX_Integrador.old"), antigo);
    fs::permissions(arquivo("VELTRAX_Integrador.old"), fs::perms::owner_all);
    writeFile(arquivo("VELTRAX_Atualizador"), "atualizador");
    EXPECT_EQ(iniciar(), 0);
    EXPECT_EQ(reexecutados, std::vector<std::string>{arquivo("VELTRAX_Integrador").string()});
    semRestos(antigo);
    EXPECT_EQ(log(), std::string(kCarimbo) + "Atualização 2.00 interrompida antes do teste; versão 1.99 restaurada\r\n");
    EXPECT_TRUE(descartada("2.00"));

    struct Caso {
        const char* nome;
        std::string conteudo;
        bool mesmoArquivo;
        const char* linha;  // nullptr: none
    } casos[] = {
        {"not a program", "programa antigo", false, " não é um programa que responde --versao"},
        {"a program that does not answer", testsupport::ProgramaQueResponde(""), false, " não é um programa que responde --versao"},
        {"a second name of the running program", "", true, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove(arquivo("Veltrax/logs/integrador-4312-1.log"));
        reexecutados.clear();
        writeFile(arquivo("VELTRAX_Integrador"), programaAtual);
        if (c.mesmoArquivo) {
            fs::create_hard_link(arquivo("VELTRAX_Integrador"), arquivo("VELTRAX_Integrador.old"));
        } else {
            writeFile(arquivo("VELTRAX_Integrador.old"), c.conteudo);
            fs::permissions(arquivo("VELTRAX_Integrador.old"), fs::perms::owner_all);
        }
        EXPECT_EQ(iniciar(), std::nullopt);
        EXPECT_TRUE(reexecutados.empty());
        semRestos(programaAtual);
        if (c.linha) {
            EXPECT_EQ(log(), std::string(kCarimbo) + "Arquivo " + arquivo("VELTRAX_Integrador.old").string() + " removido:" +
                                 c.linha + "\r\n");
        } else {
            EXPECT_EQ(log(), "");
        }
    }
}

// ".old" that cannot go after an approved update (Windows: a copy of the old
// program still runs from it; here an immutable file): the record stays, so
// that no later start takes ".old" for the way back from an untested
// program. The update is told once, and the start that can remove ".old"
// ends it silently.
TEST_F(ConcluirAtualizacao, AnOldProgramThatCannotGoYetKeepsTheRecordAndIsNeverPutBack) {
    const std::string antigo = testsupport::ProgramaQueResponde("1.99");
    writeFile(arquivo("VELTRAX_Integrador.old"), antigo);
    fs::permissions(arquivo("VELTRAX_Integrador.old"), fs::perms::owner_all);
    const std::string imutavel = "chattr +i '" + arquivo("VELTRAX_Integrador.old").string() + "' 2>/dev/null";
    if (std::system(imutavel.c_str()) != 0)
        GTEST_SKIP() << "chattr +i is not possible here (not root, or the file system has no such flag)";
    registrar("2.00", EtapaAtualizacao::Aprovada);
    for (int inicio = 1; inicio <= 3; ++inicio) {
        SCOPED_TRACE("start " + std::to_string(inicio));
        EXPECT_EQ(iniciar(), std::nullopt);
        EXPECT_TRUE(reexecutados.empty());
        EXPECT_EQ(readFile(arquivo("VELTRAX_Integrador")), programaAtual);
        EXPECT_EQ(readFile(arquivo("VELTRAX_Integrador.old")), antigo);
        EXPECT_TRUE(fs::exists(arquivo("Veltrax/atualizacao_andamento.txt")));
        EXPECT_EQ(log(), inicio == 1 ? std::string(kCarimbo) + "Atualizado para 2.00\r\n" : "");
        EXPECT_FALSE(descartada("2.00"));
        fs::remove(arquivo("Veltrax/logs/integrador-4312-1.log"));
    }
    ASSERT_EQ(std::system(("chattr -i '" + arquivo("VELTRAX_Integrador.old").string() + "'").c_str()), 0);
    EXPECT_EQ(iniciar(), std::nullopt);
    EXPECT_TRUE(reexecutados.empty());
    semRestos(programaAtual);
    EXPECT_EQ(log(), "");
    EXPECT_FALSE(descartada("2.00"));
}

// No record, only the updater and a downloaded file (the updater was
// stopped before its first record): both go, and nothing says "Atualizado para" without the
// updater's word that the new program passed its test.
TEST_F(ConcluirAtualizacao, AnUpdaterLeftWithoutARecordGoesSilently) {
    writeFile(arquivo("VELTRAX_Atualizador"), "atualizador");
    writeFile(arquivo("VELTRAX_IntegradorV2.01"), "baixado, nunca testado");
    EXPECT_EQ(iniciar(), std::nullopt);
    semRestos(programaAtual);
    EXPECT_EQ(log(), "");
}

}  // namespace
