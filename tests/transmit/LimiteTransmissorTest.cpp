// The transmitter's time limit and the run-log lines of a transmitter that
// fails: real scripts in a temporary working folder, short limits set here.
#include "transmit/LimiteTransmissor.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TransmissorFalso.h"
#include "support/TempDir.h"
#include "transmit/EnviarArquivosFila.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::TempDir;
using testsupport::writeFile;
using transmissao::ContextoTransmissao;
using transmissao::EnviarArquivosFila;
using transmissao::teste::escreverScript;

namespace {

TEST(LimiteTransmissor, ValueOfTheEnvironmentInWholeMinutes) {
    struct Caso {
        const char* valor;
        std::chrono::milliseconds limite;
    };
    const Caso casos[] = {
        {nullptr, 30min}, {"", 30min},   {"1", 1min},     {"45", 45min},    {"007", 7min},
        {"0", 30min},     {"-5", 30min}, {"+5", 30min},   {" 5", 30min},    {"5 ", 30min},
        {"1.5", 30min},   {"abc", 30min}, {"1440000", 1440000min}, {"1440001", 30min},
        {"99999999999999999999", 30min},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(transmissao::LimiteTransmissor(c.valor), c.limite) << (c.valor ? c.valor : "(none)");
    EXPECT_EQ(transmissao::TextoLimite(30min), "30 min");
    EXPECT_EQ(transmissao::TextoLimite(1500ms), "2 s");
}

class TransmissorQueFalha : public ::testing::Test {
protected:
    TempDir raiz{"veltrax-transmissor-limite"};
    fs::path veltrax = raiz / "Veltrax";
    fs::path fila = veltrax / "fila";
    fs::path sendQueue = veltrax / "sendQueue";
    std::vector<std::string> log;
    std::atomic<bool> esgotado{false};

    void SetUp() override {
        transmissao::teste::garantirAplicacaoQt();
        fs::create_directories(fila);
        writeFile(fila / "CLIENTES_1;1_1.json", "{}\r\n");
    }

    ContextoTransmissao contexto(std::chrono::milliseconds limite = 30min) {
        ContextoTransmissao c;
        c.PastaVeltrax = veltrax.string() + "/";
        c.PastaFila = fila.string() + "/";
        c.CaminhoSendQueue = sendQueue.string();
        c.ambienteTeste = [] { return false; };
        c.definirStatus = [](const std::string&) {};
        c.processarEventos = [] {};
        c.gravarLog = [this](const std::string& l) { log.push_back(l); };
        c.limite = limite;
        c.transmissorEsgotado = &esgotado;
        return c;
    }

    int execucoes() const {
        std::ifstream f(raiz / "execucoes.txt");
        int n = 0;
        for (std::string l; std::getline(f, l);) ++n;
        return n;
    }

    static bool processoVivo(const fs::path& arquivoPid) {
        std::ifstream f(arquivoPid);
        long pid = 0;
        if (!(f >> pid) || pid <= 0) return false;
        return ::kill(static_cast<pid_t>(pid), 0) == 0;
    }
};

// A transmitter whose run ends badly leaves one line per run with its
// status and its last line of standard error; a good end leaves none.
TEST_F(TransmissorQueFalha, AnEndWithAnErrorStatusOrASignalLeavesItsLine) {
    struct Caso {
        const char* nome;
        const char* corpo;  // after the queue folder was emptied
        std::string linha;  // "" : no line
    };
    const Caso casos[] = {
        {"exit 3 with stderr", "echo 'primeira linha' >&2; printf 'conexão recusada\\r\\n\\n' >&2; exit 3",
         "Transmissor terminou com código de saída 3. Última linha de erro: conexão recusada"},
        {"exit 1 without stderr", "exit 1", "Transmissor terminou com código de saída 1."},
        {"killed by a signal", "echo 'abortado' >&2; kill -9 $$", "Transmissor terminou pelo sinal 9. Última linha de erro: abortado"},
        {"exit 0", "echo 'aviso' >&2; exit 0", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        log.clear();
        writeFile(fila / "CLIENTES_1;1_1.json", "{}\r\n");
        escreverScript(sendQueue, std::string("#!/bin/bash\nrm -f fila/*\n") + c.corpo + "\n");
        EXPECT_TRUE(EnviarArquivosFila(contexto()));
        if (c.linha.empty())
            EXPECT_TRUE(log.empty()) << log.front();
        else
            EXPECT_EQ(log, std::vector<std::string>{c.linha});
        EXPECT_FALSE(esgotado);
    }
}

// A transmitter that hangs (with a child of its own) is ended with its whole
// process group at the limit; the documents wait, one line says so, and no
// transmitter is started again in the run.
TEST_F(TransmissorQueFalha, AHangingTransmitterIsEndedAtTheLimitAndNotStartedAgain) {
    escreverScript(sendQueue,
                   "#!/bin/bash\n"
                   "echo execucao >> ../execucoes.txt\n"
                   "sleep 300 &\n"
                   "echo $! > ../filho.pid\n"
                   "wait\n");
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(EnviarArquivosFila(contexto(300ms)));
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    EXPECT_LT(duracao, 4s);
    EXPECT_EQ(execucoes(), 1);
    ASSERT_EQ(log.size(), 1u) << log.back();
    EXPECT_EQ(log[0],
              "Envio interrompido: o transmissor não terminou em 1 s e foi encerrado. Os arquivos não enviados "
              "ficam na pasta da fila para a próxima sincronização.");
    EXPECT_TRUE(esgotado);
    EXPECT_TRUE(fs::exists(fila / "CLIENTES_1;1_1.json"));
    // The transmitter's own child went with it.
    for (int i = 0; i < 100 && processoVivo(raiz / "filho.pid"); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(processoVivo(raiz / "filho.pid"));
    EXPECT_TRUE(transmissao::teste::semProcessosFilhos());

    // Later calls of the same run start nothing.
    EXPECT_FALSE(EnviarArquivosFila(contexto(300ms)));
    EXPECT_EQ(execucoes(), 1);
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
