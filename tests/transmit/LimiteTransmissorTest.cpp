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

#include "CasosTransmissor.h"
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
// status and its last line of standard error; a good end leaves none. The
// cases are the Windows build's too; a signal is Linux's own.
TEST_F(TransmissorQueFalha, AnEndWithAnErrorStatusOrASignalLeavesItsLine) {
    struct Caso {
        std::string nome;
        std::string corpo;  // after the queue folder was emptied
        std::string linha;  // "" : no line
    };
    std::vector<Caso> casos;
    for (const auto& c : transmissao::teste::CasosFimTransmissor()) {
        const std::string erro = "erro-" + std::to_string(casos.size()) + ".txt";
        writeFile(raiz / erro, c.erroPadrao);
        casos.push_back({c.nome, "cat ../" + erro + " >&2; exit " + std::to_string(c.codigo), c.linha});
    }
    casos.push_back({"killed by a signal", "echo 'abortado' >&2; kill -9 $$",
                     "Transmissor terminou pelo sinal 9. Última linha de erro: abortado"});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        log.clear();
        writeFile(fila / "CLIENTES_1;1_1.json", "{}\r\n");
        escreverScript(sendQueue, "#!/bin/bash\nrm -f fila/*\n" + c.corpo + "\n");
        EXPECT_TRUE(EnviarArquivosFila(contexto()));
        transmissao::teste::EsperarLinhaDoCaso(log, c.linha);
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
    EXPECT_FALSE(EnviarArquivosFila(contexto(transmissao::teste::kLimiteCurto)));
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    EXPECT_LT(duracao, transmissao::teste::kLimiteCurto + 3s);
    EXPECT_EQ(execucoes(), 1);
    ASSERT_EQ(log.size(), 1u) << log.back();
    EXPECT_EQ(log[0], transmissao::teste::kLinhaLimiteCurto);
    EXPECT_TRUE(esgotado);
    EXPECT_TRUE(fs::exists(fila / "CLIENTES_1;1_1.json"));
    // The transmitter's own child went with it.
    for (int i = 0; i < 100 && processoVivo(raiz / "filho.pid"); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(processoVivo(raiz / "filho.pid"));
    EXPECT_TRUE(transmissao::teste::semProcessosFilhos());

    // Later calls of the same run start nothing.
    EXPECT_FALSE(EnviarArquivosFila(contexto(transmissao::teste::kLimiteCurto)));
    EXPECT_EQ(execucoes(), 1);
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
