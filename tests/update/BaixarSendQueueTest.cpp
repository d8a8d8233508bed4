// Fetching the missing transmitter during the working-folder set-up.
#include "update/BaixarSendQueue.h"

#include <gtest/gtest.h>

#include "update/DownloadsTeste.h"
#include "update/Conexao.h"
#include "startup/SequenciaInicio.h"

namespace {

namespace fs = std::filesystem;
using testsupport::kCaminhoSendQueue;
using testsupport::readFile;
using testsupport::ServidorHttp;
using testsupport::writeFile;

// Fixture whose bucket serves a valid transmitter by default; each test then changes what the
// bucket, the connection or the dialogs answer before building the main object with principal().
class BaixarSendQueue : public testsupport::DownloadsTeste {
protected:
    const std::string transmissor = testsupport::kTransmissorScript;
    // Every test starts with the bucket answering the transmitter's path with kTransmissorScript;
    // tests that need another answer override it with Servir or Responder.
    void SetUp() override { bucket.Servir(kCaminhoSendQueue, transmissor); }
    fs::path sendQueue() const { return arquivo("Veltrax/sendQueue"); }
};

TEST_F(BaixarSendQueue, APresentTransmitterIsLeftAloneWithoutARequest) {
    fs::create_directories(arquivo("Veltrax"));
    writeFile(sendQueue(), "#!/bin/sh\n# antigo\n");
    // Giving the owner execute permission makes the existing script pass the start's check;
    // without it the file would be replaced, as the "not executable" case further down shows.
    fs::permissions(sendQueue(), fs::perms::owner_all);
    auto p = principal(true);
    // executar yields nullopt when the step returns normally, so EXPECT_FALSE here means the start
    // did not end the program.
    EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*p); }));
    EXPECT_TRUE(bucket.pedidos().empty());
    EXPECT_EQ(readFile(sendQueue()), "#!/bin/sh\n# antigo\n");
}

TEST_F(BaixarSendQueue, AMissingTransmitterIsDownloadedByteForByteAndExecutable) {
    auto p = principal(true);
    EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*p); }));
    EXPECT_EQ(bucket.caminhos(), std::vector<std::string>{kCaminhoSendQueue});
    EXPECT_EQ(readFile(sendQueue()), transmissor);
    // Modo masks st_mode with 07777, so 0755 checks exactly rwxr-xr-x on the saved file.
    EXPECT_EQ(testsupport::Modo(sendQueue()), 0755u);
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(dialogos.mensagens.empty());
}

TEST_F(BaixarSendQueue, WithoutAConnectionNothingIsAskedLoggedOrShown) {
    // existeConexaoInternet returns this flag; interactive mode is used so that even a start
    // allowed to show boxes is shown to show none.
    conectado = false;
    auto p = principal(false);
    EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*p); }));
    EXPECT_TRUE(bucket.pedidos().empty());
    EXPECT_FALSE(fs::exists(sendQueue()));
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(dialogos.mensagens.empty());
}

// The integrator cannot deliver anything without it: it says why and ends.
TEST_F(BaixarSendQueue, AFailedDownloadIsLoggedToldOutsideAutomaticModeAndEndsTheProgram) {
    for (bool automatico : {true, false}) {
        SCOPED_TRACE(automatico ? "automatic" : "interactive");
        dialogos.mensagens.clear();
        // Removing Veltrax also removes Veltrax/logs, so log() holds only this iteration's line
        // and the transmitter is missing again.
        fs::remove_all(arquivo("Veltrax"));
        // The bucket answers 404; the logged error carries the status line "HTTP/1.1 404 Not
        // Found".
        bucket.Responder(kCaminhoSendQueue, {404, "", false});
        auto p = principal(automatico);
        // A failed download ends the start with exit code 0 in both modes.
        EXPECT_EQ(executar([&] { inicio::PrepararPastasTrabalho(*p); }), 0);
        EXPECT_EQ(log(), std::string(kCarimbo) + "Problema ao baixar sendQueue. Erro: HTTP/1.1 404 Not Found\r\n");
        EXPECT_FALSE(fs::exists(sendQueue()));
        if (automatico) {
            EXPECT_TRUE(dialogos.mensagens.empty());
        } else {
            ASSERT_EQ(dialogos.mensagens.size(), 1u);
            EXPECT_EQ(dialogos.mensagens[0].titulo, "Erro");
            EXPECT_EQ(dialogos.mensagens[0].texto, atualizacao::MensagemBaixarSendQueue());
            EXPECT_EQ(dialogos.mensagens[0].icone, app::Icone::Erro);
        }
    }
}

// The proxy prompts: the port is asked again until it is a whole number,
// each time pre-filled with the text last entered; the download then goes
// through that proxy, and later downloads of the process ask nothing more.
TEST_F(BaixarSendQueue, TheProxyIsAskedOnceAndUsedForEveryLaterDownload) {
    ServidorHttp proxy;
    // The proxy is keyed by the full URL (bucket address plus path), and a distinct body proves
    // the saved file came through it.
    proxy.Servir(bucket.endereco() + kCaminhoSendQueue, "#!/bin/sh\n# pelo proxy\n");
    usaProxy = true;
    dialogos.respostas = {true};
    // Answers in order: host; "80a" and "" are refused as ports; then the proxy's real port, a
    // user and a password, six prompts in all.
    dialogos.textos = {"127.0.0.1", "80a", "", std::to_string(proxy.porta()), "corretor", "s3nha"};
    auto p = principal(true);
    EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*p); }));

    ASSERT_EQ(dialogos.perguntas.size(), 1u);
    EXPECT_EQ(dialogos.perguntas[0].titulo, "Confirmação");
    EXPECT_EQ(dialogos.perguntas[0].texto, atualizacao::kPerguntaProxy);
    std::vector<std::string> prompts;
    for (const auto& r : dialogos.prompts) {
        EXPECT_EQ(r.titulo, "Configuração de Proxy");
        prompts.push_back(r.texto);
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"Proxy: HOST", "Proxy: Porta", "Proxy: Porta", "Proxy: Porta",
                                                 "Proxy: Usuario", "Proxy: Senha"}));
    // The first port prompt is pre-filled with "0"; each retry is pre-filled with the text just
    // refused, so "80a" then "".
    EXPECT_EQ(dialogos.preenchidos, (std::vector<std::string>{"", "0", "80a", "", "", ""}));
    EXPECT_EQ(readFile(sendQueue()), "#!/bin/sh\n# pelo proxy\n");
    // Nothing reached the bucket directly, so the download used the proxy.
    EXPECT_TRUE(bucket.pedidos().empty());

    fs::remove(sendQueue());
    // The second start downloads again, but the counts stay at one question and six prompts while
    // the proxy sees its second request.
    EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*p); }));
    EXPECT_EQ(dialogos.perguntas.size(), 1u);
    EXPECT_EQ(dialogos.prompts.size(), 6u);
    EXPECT_EQ(proxy.pedidos().size(), 2u);
}

// Answering No downloads without a proxy, and the next download asks again.
TEST_F(BaixarSendQueue, NoToTheProxyQuestionDownloadsDirectlyAndAsksAgainNextTime) {
    usaProxy = true;
    // One No per start; with both answered No, no prompt is shown and both requests go straight to
    // the bucket.
    dialogos.respostas = {false, false};
    auto p = principal(false);
    EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*p); }));
    EXPECT_EQ(readFile(sendQueue()), transmissor);
    fs::remove(sendQueue());
    EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*p); }));
    EXPECT_EQ(dialogos.perguntas.size(), 2u);
    EXPECT_TRUE(dialogos.prompts.empty());
    EXPECT_EQ(bucket.pedidos().size(), 2u);
}

// An error page or an empty body saved as the transmitter would be started
// at every run and deliver nothing: it is removed with the reason in the run
// log, the start ends as for a failed download, and the next start fetches
// it again.
TEST_F(BaixarSendQueue, ADownloadedTransmitterTheSystemWouldNotRunIsRemovedAndFetchedAgain) {
    struct Caso {
        const char* nome;
        std::string corpo;
        const char* motivo;
    };
    const Caso casos[] = {
        {"an HTML page", "<html><body>Bucket em manutenção</body></html>\n",
         "não é um programa deste sistema (nem ELF nem script com \"#!\")"},
        {"an empty body", "", "arquivo vazio"},
        {"a script whose interpreter is missing", "#!/nao/existe/sh\necho\n",
         "o interpretador \"/nao/existe/sh\" do script não pode ser executado: No such file or directory"},
        {"an ELF header of another machine",
         std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x99\x99", 20) + std::string(100, '\0'),
         "não é um programa deste sistema (ELF de outra arquitetura)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Starting from an empty Veltrax forces a download of the case's body and clears the
        // previous iteration's log.
        fs::remove_all(arquivo("Veltrax"));
        bucket.Servir(kCaminhoSendQueue, c.corpo);
        auto p = principal(true);
        // A rejected download ends the start with 0, as a failed download does.
        EXPECT_EQ(executar([&] { inicio::PrepararPastasTrabalho(*p); }), 0);
        const std::string texto = log();
        EXPECT_EQ(texto, std::string(kCarimbo) +
                             "Problema ao baixar sendQueue. Erro: o arquivo baixado foi removido e será baixado de "
                             "novo na próxima execução: " + c.motivo + "\r\n");
        EXPECT_FALSE(fs::exists(sendQueue()));

        // A fresh main object with the bucket serving a valid script shows that the next start
        // fetches the transmitter again.
        bucket.Servir(kCaminhoSendQueue, transmissor);
        auto seguinte = principal(true);
        EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*seguinte); }));
        EXPECT_EQ(readFile(sendQueue()), transmissor);
    }
}

// A transmitter already on disk that the system would not run (an error
// page saved by an older version, a file that lost its permission to run)
// is removed with one run-log line and fetched again.
TEST_F(BaixarSendQueue, ATransmitterOnDiskTheSystemWouldNotRunIsReplaced) {
    struct Caso {
        const char* nome;
        std::string conteudo;
        fs::perms permissoes;
        const char* motivo;
    };
    const Caso casos[] = {
        {"an HTML page", "<html>erro</html>", fs::perms::owner_all,
         "não é um programa deste sistema (nem ELF nem script com \"#!\")"},
        {"not executable", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write,
         "sem permissão de execução: Permission denied"},
        {"empty", "", fs::perms::owner_all, "arquivo vazio"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case writes its own file with its own permissions into a fresh folder.
        fs::remove_all(arquivo("Veltrax"));
        fs::create_directories(arquivo("Veltrax"));
        writeFile(sendQueue(), c.conteudo);
        // The "not executable" case keeps read and write only, so running it fails with
        // "Permission denied".
        fs::permissions(sendQueue(), c.permissoes);
        auto p = principal(true);
        // Unlike a bad download, a bad file on disk does not end the start: it is logged, removed
        // and downloaded again in the same start.
        EXPECT_FALSE(executar([&] { inicio::PrepararPastasTrabalho(*p); }));
        EXPECT_EQ(log(), std::string(kCarimbo) + atualizacao::LogSendQueueRemovido() + c.motivo + "\r\n");
        EXPECT_EQ(readFile(sendQueue()), transmissor);
    }
}

// Accepts an optional single sign followed by decimal digits within the 32-bit signed range:
// "2147483647" and "-2147483648" pass, "2147483648" fails; blanks, a lone sign, "+-1" and hex are
// refused.
TEST(EhInteiro, ASignAndDecimalDigitsWithinThirtyTwoBits) {
    struct Caso {
        const char* texto;
        bool inteiro;
    } casos[] = {
        {"8080", true},  {"-1", true},           {"0", true},           {"+80", true},         {"2147483647", true},
        {"-2147483648", true}, {"2147483648", false}, {"80a", false},   {"", false},           {"-", false},
        {"+", false},    {" 80", false},         {"80 ", false},        {"+-1", false},        {"0x50", false},
    };
    // The tested text is streamed into the failure message so a failing row names itself.
    for (const auto& c : casos) EXPECT_EQ(atualizacao::EhInteiro(c.texto), c.inteiro) << "\"" << c.texto << "\"";
}

}  // namespace
