// Tests of starting a program and waiting for its end.
#include "transmit/ExecutarEAguardar.h"

#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "TransmissorFalso.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using transmissao::ExecutarEAguardar;
using transmissao::kJanelaOculta;
using transmissao::teste::escreverScript;
using transmissao::teste::semProcessosFilhos;
using transmissao::teste::TransmissorGravador;

namespace {

class ExecutarEAguardarTest : public ::testing::Test {
protected:
    TempDir raiz{"veltrax-executar"};
    fs::path programa = raiz / "programa";
};

// The parameter string becomes the argument list; an empty directory leaves
// the program in the caller's working folder.
TEST_F(ExecutarEAguardarTest, ArgumentsAndWorkingFolder) {
    struct Caso {
        const char* parametros;
        bool comDiretorio;
        std::vector<std::string> argumentos;
    } casos[] = {
        {"q.js -prod", true, {"q.js", "-prod"}},
        {"q.js -dev", false, {"q.js", "-dev"}},
        {"", true, {}},
        {"  a \t b  ", true, {"a", "b"}},
    };
    const fs::path diretorio = raiz / "trabalho";
    fs::create_directory(diretorio);
    TransmissorGravador gravador(programa, raiz / "execucoes.txt");
    transmissao::teste::EntradaSubstituida entrada;
    gravador.instalar(0);
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string("parameters '") + caso.parametros + "'");
        fs::remove(raiz / "execucoes.txt");

        EXPECT_TRUE(ExecutarEAguardar(programa.string(), caso.parametros, "", kJanelaOculta,
                                      caso.comDiretorio ? diretorio.string() : std::string()));

        auto execucoes = gravador.execucoes();
        ASSERT_EQ(execucoes.size(), 1u);
        EXPECT_EQ(execucoes[0].argumentos, caso.argumentos);
        EXPECT_EQ(execucoes[0].diretorio,
                  fs::canonical(caso.comDiretorio ? diretorio : fs::current_path()).string());
        EXPECT_EQ(execucoes[0].entrada, "/dev/null");
        EXPECT_TRUE(semProcessosFilhos()) << "the ended program was not reaped";
    }
}

// Only the end counts: the exit status, and the verb and show command,
// change nothing.
TEST_F(ExecutarEAguardarTest, TrueOnceEndedWhateverTheExitStatus) {
    escreverScript(programa, "#!/bin/sh\necho ok > saiu\nexit 3\n");
    EXPECT_TRUE(ExecutarEAguardar(programa.string(), "", "open", 5, raiz.path().string()));
    EXPECT_EQ(readFile(raiz / "saiu"), "ok\n") << "returned before the program had ended";

    escreverScript(programa, "#!/bin/sh\nkill -KILL $$\n");
    EXPECT_TRUE(ExecutarEAguardar(programa.string(), "", "", kJanelaOculta, ""));
    EXPECT_TRUE(semProcessosFilhos());
}

// A program that cannot run is reported as not started, at once, whether the
// failure is found before or during the exec in the new process.
TEST_F(ExecutarEAguardarTest, FalseWhenTheProgramCannotStart) {
    struct Caso {
        const char* nome;
        std::function<void(const fs::path&)> preparar;
        const char* diretorio;
    } casos[] = {
        {"missing file", [](const fs::path&) {}, ""},
        {"not executable", [](const fs::path& p) { writeFile(p, "#!/bin/sh\ntouch rodou\n"); }, ""},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, ""},
        {"interpreter missing",
         [](const fs::path& p) { escreverScript(p, "#!/nao/existe/sh\ntouch rodou\n"); }, ""},
        {"not a program format", [](const fs::path& p) { escreverScript(p, "touch rodou\n"); }, ""},
        {"working folder missing", [](const fs::path& p) { escreverScript(p, "#!/bin/sh\ntouch rodou\n"); },
         "falta"},
        {"empty path", nullptr, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        fs::remove_all(programa);
        std::string caminho;
        if (caso.preparar) {
            caso.preparar(programa);
            caminho = programa.string();
        }
        const std::string diretorio = *caso.diretorio ? (raiz / caso.diretorio).string() : raiz.path().string();

        EXPECT_FALSE(ExecutarEAguardar(caminho, "q.js -prod", "", kJanelaOculta, diretorio));
        EXPECT_FALSE(fs::exists(raiz / "rodou"));
        EXPECT_TRUE(semProcessosFilhos());
    }
}

// The program gets nothing of this process but its standard output and
// error: no other descriptor, no blocked signals (the integrator blocks its
// shutdown signals), no terminal session.
TEST_F(ExecutarEAguardarTest, ProgramStartsDetachedFromThisProcess) {
    // Well above the descriptors a shell uses for itself; a duplicate made
    // this way has no close-on-exec flag.
    const int aberto = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int herdavel = ::fcntl(aberto, F_DUPFD, 40);
    ::close(aberto);
    ASSERT_GE(herdavel, 40);
    const fs::path saida = raiz / "saida.txt";
    escreverScript(programa,
                   "#!/bin/sh\n"
                   "{\n"
                   "  [ -e /proc/$$/fd/" + std::to_string(herdavel) + " ] && echo fd=herdado || echo fd=fechado\n"
                   // Read by the shell itself: while it forks a command it
                   // blocks every signal for a moment.
                   "  while read -r k v; do [ \"$k\" = SigBlk: ] && printf 'SigBlk:\\t%s\\n' \"$v\"; done < /proc/$$/status\n"
                   "  set -- $(sed 's/^.*) //' /proc/$$/stat)\n"
                   "  [ \"$4\" = $$ ] && echo sessao=propria || echo sessao=herdada\n"
                   "} > '" + saida.string() + "'\n");
    sigset_t encerramento, anterior;
    sigemptyset(&encerramento);
    sigaddset(&encerramento, SIGTERM);
    sigaddset(&encerramento, SIGINT);
    pthread_sigmask(SIG_BLOCK, &encerramento, &anterior);

    const bool ok = ExecutarEAguardar(programa.string(), "", "", kJanelaOculta, "");

    pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
    ::close(herdavel);
    ASSERT_TRUE(ok);
    EXPECT_EQ(readFile(saida), "fd=fechado\nSigBlk:\t0000000000000000\nsessao=propria\n");
}

// A transmitter that obeys the stop at once may leave a child that does
// not: the child is ended with it, for the stop and for the time limit.
TEST_F(ExecutarEAguardarTest, WhatTheProgramLeftRunningIsEndedWithItAtAStopOrTheLimit) {
    for (const bool pelaParada : {true, false}) {
        SCOPED_TRACE(pelaParada ? "stop request" : "time limit");
        const fs::path pidFilho = raiz / "filho.pid";
        fs::remove(pidFilho);
        escreverScript(programa,
                       "#!/bin/sh\n"
                       "sh -c 'trap \"\" TERM; while :; do sleep 1; done' &\n"
                       "echo $! > '" + pidFilho.string() + "'\n"
                       "trap 'exit 0' TERM\n"
                       "while :; do sleep 0.1; done\n");
        const auto inicio = std::chrono::steady_clock::now();
        auto interromper = [&] { return pelaParada && fs::exists(pidFilho); };
        const auto r = transmissao::ExecutarComLimite(
            programa.string(), "", "", interromper,
            pelaParada ? std::nullopt : std::optional<std::chrono::milliseconds>(std::chrono::milliseconds(1500)));
        ASSERT_TRUE(r.iniciou);
        EXPECT_TRUE(pelaParada ? r.interrompido : r.excedeuLimite);
        // The program itself obeyed SIGTERM: no forced end was needed for it.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(4));
        const pid_t filho = std::stoi(readFile(pidFilho));
        bool foi = false;
        for (int i = 0; i < 200 && !foi; ++i) {
            foi = ::kill(filho, 0) != 0 && errno == ESRCH;
            if (!foi) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(foi) << "the child " << filho << " outlived its program";
    }
}

// The wait keeps the Qt event loop's thread moving: a timer that is due
// while the program runs fires, and the program sees its effect.
TEST_F(ExecutarEAguardarTest, ProcessesPendingEventsOnTheEventLoopThread) {
    transmissao::teste::garantirAplicacaoQt();
    const fs::path sinal = raiz / "sinal";
    // Waits up to about ten seconds for the signal file.
    escreverScript(programa,
                   "#!/bin/sh\n"
                   "i=0\n"
                   "while [ ! -e sinal ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i + 1)); done\n"
                   "[ -e sinal ] && echo visto > resultado || echo esgotado > resultado\n");
    bool disparou = false;
    QTimer::singleShot(std::chrono::milliseconds(20), [&] {
        writeFile(sinal, "");
        disparou = true;
    });

    EXPECT_TRUE(ExecutarEAguardar(programa.string(), "", "", kJanelaOculta, raiz.path().string()));

    EXPECT_TRUE(disparou);
    EXPECT_EQ(readFile(raiz / "resultado"), "visto\n");
}

// On another thread the wait leaves that thread's events alone: they belong
// to whoever runs that thread's loop.
TEST_F(ExecutarEAguardarTest, LeavesEventsAloneOffTheEventLoopThread) {
    transmissao::teste::garantirAplicacaoQt();
    escreverScript(programa, "#!/bin/sh\nsleep 0.1\n");
    bool iniciou = false, disparouNaEspera = true, disparouDepois = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QObject receptor;  // lives on this thread
        bool disparou = false;
        QMetaObject::invokeMethod(&receptor, [&] { disparou = true; }, Qt::QueuedConnection);
        iniciou = ExecutarEAguardar(programa.string(), "", "", kJanelaOculta, "");
        disparouNaEspera = disparou;
        QCoreApplication::processEvents();  // the event was there to be processed
        disparouDepois = disparou;
    }));
    thread->start();
    thread->wait();

    EXPECT_TRUE(iniciou);
    EXPECT_FALSE(disparouNaEspera);
    EXPECT_TRUE(disparouDepois);
}

}  // namespace
