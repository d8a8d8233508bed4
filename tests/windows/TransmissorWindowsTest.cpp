// The transmitter as the Windows program starts it: a real Windows program
// put in place as Veltrax\sendQueue.exe of a program folder whose name holds
// blanks and accents, run by the transmission loop with its fixed arguments
// in that folder, under its time limit (the job object), its standard error
// read for the run log. The stand-ins are sendQueue-local.exe (delivers
// .\fila\) and sendQueue-comportamento.exe (fails or hangs as told), both
// beside this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/PastasTrabalho.h"
#include "platform/CaminhoUtf8.h"
#include "platform/Processo.h"
#include "platform/Windows_win.h"
#include "support/TempDir.h"
#include "tests/transmit/CasosTransmissor.h"
#include "transmit/EnviarArquivosFila.h"
#include "transmit/ExecutarEAguardar.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::caminhoUtf8;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using transmissao::EnviarArquivosFila;

namespace {

class TransmissorWindows : public ::testing::Test {
protected:
    TempDir raiz{"veltrax-transmissor"};
    app::PastasTrabalho pastas = app::CalcularPastasTrabalho(
        platform::textoUtf8(raiz.path() / caminhoUtf8("Integrador São Paulo")) + "/");
    fs::path veltrax = caminhoUtf8(pastas.PastaVeltrax);
    fs::path fila = caminhoUtf8(pastas.PastaFila);
    fs::path sendQueue = caminhoUtf8(pastas.CaminhoSendQueue);
    bool ambienteTeste = false;
    std::vector<std::string> log;
    std::atomic<bool> esgotado{false};
    std::function<bool()> encerrar;

    void SetUp() override { fs::create_directories(fila); }

    void instalar(const char* standIn) {
        fs::copy_file(caminhoUtf8(platform::pastaPrograma() + standIn), sendQueue,
                      fs::copy_options::overwrite_existing);
    }

    transmissao::ContextoTransmissao contexto(std::chrono::milliseconds limite = 30min) {
        transmissao::ContextoTransmissao c;
        c.PastaVeltrax = pastas.PastaVeltrax;
        c.PastaFila = pastas.PastaFila;
        c.CaminhoSendQueue = pastas.CaminhoSendQueue;
        c.ambienteTeste = [this] { return ambienteTeste; };
        c.definirStatus = [](const std::string&) {};
        c.processarEventos = [] {};
        c.gravarLog = [this](const std::string& l) { log.push_back(l); };
        c.encerrarTransmissor = [this] { return encerrar && encerrar(); };
        c.limite = limite;
        c.transmissorEsgotado = &esgotado;
        return c;
    }

    // A handle on the stand-in's child named in filho.pid (none while there
    // is no such file, or no such process any more).
    platform::win::Alca abrirFilho() const {
        std::ifstream f(veltrax / "filho.pid");
        DWORD id = 0;
        if (!(f >> id)) return platform::win::Alca();
        return platform::win::Alca(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
    }

    // Whether that child has ended within a few seconds; when not, it is
    // ended here, so that a failing test leaves nothing running (it would
    // hold the test runner's output open).
    static bool terminou(const platform::win::Alca& filho) {
        if (::WaitForSingleObject(filho.get(), 5000) == WAIT_OBJECT_0) return true;
        ::TerminateProcess(filho.get(), 1);
        return false;
    }

    // The lines of a file the stand-in writes, without their ends.
    static std::vector<std::string> linhas(const fs::path& arquivo) {
        std::vector<std::string> r;
        std::ifstream f(arquivo, std::ios::binary);
        for (std::string l; std::getline(f, l);) r.push_back(l);
        return r;
    }
};

// The documents of fila\ are delivered by the program started as the
// integrator starts it: its arguments name the environment, its working
// folder is Veltrax\ (where the stand-in finds fila\ and keeps its log).
TEST_F(TransmissorWindows, TheTransmitterDeliversTheQueueFromTheVeltraxFolder) {
    instalar("sendQueue-local.exe");
    struct Caso {
        bool ambienteTeste;
        const char* argumentos;
    };
    for (const Caso c : {Caso{false, "q.js -prod"}, Caso{true, "q.js -dev"}}) {
        SCOPED_TRACE(c.argumentos);
        ambienteTeste = c.ambienteTeste;
        log.clear();
        fs::remove(veltrax / "sendQueue.log");
        writeFile(fila / "CLIENTES_1;1_1.json", "{\"a\":1}\r\n");
        writeFile(fila / caminhoUtf8("APÓLICES_2;1_1.json"), "{\"b\":2}\r\n");

        EXPECT_TRUE(EnviarArquivosFila(contexto()));

        EXPECT_TRUE(fs::is_empty(fila));
        EXPECT_EQ(readFile(veltrax / "entregues" / "CLIENTES_1;1_1.json"), "{\"a\":1}\r\n");
        EXPECT_EQ(readFile(veltrax / "entregues" / caminhoUtf8("APÓLICES_2;1_1.json")), "{\"b\":2}\r\n");
        const auto execucoes = linhas(veltrax / "sendQueue.log");
        ASSERT_EQ(execucoes.size(), 1u);
        EXPECT_TRUE(execucoes[0].ends_with(std::string(" ") + c.argumentos + " entregues=2")) << execucoes[0];
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

// A transmitter that fails leaves the same run-log line as on Linux: its
// exit code and its last line of standard error, CR LF line ends and all
// accents handled; an exit 0 leaves none.
TEST_F(TransmissorWindows, AFailingTransmitterLeavesItsExitCodeAndLastErrorLine) {
    instalar("sendQueue-comportamento.exe");
    struct Caso {
        std::string nome, comportamento, linha;
    };
    std::vector<Caso> casos;
    for (const auto& c : transmissao::teste::CasosFimTransmissor())
        casos.push_back({c.nome, "falhar " + std::to_string(c.codigo) + "\n" + c.erroPadrao, c.linha});
    // Windows' own: a crash ends a program with the exception's code.
    casos.push_back({"crashed", "abortar\nfalha grave\r\n",
                     "Transmissor terminou com código de saída 0xC0000005. Última linha de erro: falha grave"});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        log.clear();
        fs::remove(veltrax / "execucoes.txt");
        writeFile(veltrax / "comportamento.txt", c.comportamento);
        writeFile(fila / "CLIENTES_1;1_1.json", "{}\r\n");

        EXPECT_TRUE(EnviarArquivosFila(contexto()));

        transmissao::teste::EsperarLinhaDoCaso(log, c.linha);
        EXPECT_FALSE(esgotado);
        const auto execucao = linhas(veltrax / "execucoes.txt");
        ASSERT_EQ(execucao.size(), 4u);
        EXPECT_EQ((caminhoUtf8(execucao[1].substr(4)) / "").lexically_normal(), veltrax.lexically_normal());
        EXPECT_EQ(execucao[2], "arg=q.js");
        EXPECT_EQ(execucao[3], "arg=-prod");
    }
}

// A transmitter that hangs, with a child of its own that ignores every
// console event, is ended with that child through its job, at the limit or
// at a stop of the integrator; the documents wait in fila\ and one line says
// why. After the limit no transmitter is started again in the run.
TEST_F(TransmissorWindows, AHangingTransmitterIsEndedWithItsChildAtTheLimitOrAStop) {
    instalar("sendQueue-comportamento.exe");
    writeFile(veltrax / "comportamento.txt", "pendurar\n");
    struct Caso {
        const char* nome;
        bool pelaParada;
        std::string linha;
    };
    const Caso casos[] = {
        {"stop of the integrator", true, transmissao::kLogTransmissorEncerrado},
        {"time limit", false, transmissao::teste::kLinhaLimiteCurto},  // last: it ends the run's transmissions
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        log.clear();
        fs::remove(veltrax / "execucoes.txt");
        fs::remove(veltrax / "filho.pid");
        writeFile(fila / "CLIENTES_1;1_1.json", "{}\r\n");
        // Asked between the wait's slices: the child is seen running, and its
        // handle, kept, keeps its id from being reused. Once it is seen, a stop
        // is asked for in that case.
        platform::win::Alca filho;
        encerrar = [&] {
            if (!filho.valida()) filho = abrirFilho();
            return c.pelaParada && filho.valida();
        };
        const auto inicio = std::chrono::steady_clock::now();

        EXPECT_FALSE(EnviarArquivosFila(contexto(c.pelaParada ? 30min : transmissao::teste::kLimiteCurto)));

        // Nothing here hears the polite request (a console event or the
        // integrator's own shutdown event): the job is ended kPrazoForcarFim
        // after it.
        const auto duracao = std::chrono::steady_clock::now() - inicio;
        std::cerr << c.nome << ": ended after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(duracao).count() << " ms\n";
        EXPECT_LT(duracao, transmissao::teste::kLimiteCurto + transmissao::kPrazoForcarFim + 5s);
        EXPECT_EQ(log, std::vector<std::string>{c.linha});
        EXPECT_EQ(esgotado, !c.pelaParada);
        EXPECT_TRUE(fs::exists(fila / "CLIENTES_1;1_1.json"));
        EXPECT_EQ(linhas(veltrax / "execucoes.txt").size(), 4u);  // one run's record
        ASSERT_TRUE(filho.valida()) << "the stand-in's child was never seen running";
        EXPECT_TRUE(terminou(filho)) << "the child outlived its transmitter";
    }

    // Later calls of the run whose transmitter overran its limit start nothing.
    encerrar = nullptr;
    log.clear();
    EXPECT_FALSE(EnviarArquivosFila(contexto(transmissao::teste::kLimiteCurto)));
    EXPECT_EQ(linhas(veltrax / "execucoes.txt").size(), 4u);
    EXPECT_TRUE(log.empty()) << log.front();
}

// A transmitter that ends on its own leaves nothing running: what it started
// goes with its job once it has been waited for (a leftover would hold the
// files of Veltrax\, sendQueue.exe among them, against the next update). The
// child holding the standard error pipe keeps nobody waiting.
TEST_F(TransmissorWindows, WhatAFinishedTransmitterLeftRunningEndsWithIt) {
    instalar("sendQueue-comportamento.exe");
    writeFile(veltrax / "comportamento.txt", "deixar-filho\n");
    writeFile(fila / "CLIENTES_1;1_1.json", "{}\r\n");
    const auto inicio = std::chrono::steady_clock::now();

    EXPECT_TRUE(EnviarArquivosFila(contexto()));

    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
    EXPECT_TRUE(log.empty()) << log.front();
    ASSERT_TRUE(fs::exists(veltrax / "filho.pid")) << "the stand-in started no child";
    const platform::win::Alca filho = abrirFilho();  // none: it has ended already
    EXPECT_TRUE(!filho.valida() || terminou(filho)) << "the child outlived its transmitter";
    std::error_code ec;
    EXPECT_TRUE(fs::remove(sendQueue, ec)) << ec.message();
}

// A program folder without the transmitter: every start fails at once, and
// the loop gives up after its ten tries with its line.
TEST_F(TransmissorWindows, AMissingTransmitterEndsTheLoopAtItsLimit) {
    writeFile(fila / "CLIENTES_1;1_1.json", "{}\r\n");
    EXPECT_FALSE(EnviarArquivosFila(contexto()));
    EXPECT_EQ(log, std::vector<std::string>{transmissao::kLogLimiteExcedido});
    EXPECT_TRUE(fs::exists(fila / "CLIENTES_1;1_1.json"));
}

}  // namespace
