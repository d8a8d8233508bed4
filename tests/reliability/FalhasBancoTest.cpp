// The run against a database that misbehaves, through the Firebird server:
// marks the host refuses (a trigger, a row another transaction holds), the
// finishing attachment killed under the walk, and a server that stops
// answering. No document is delivered for an entry that stays pending, no
// document is delivered twice, and no wait outlasts its limit.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "app/ConexaoBancos.h"
#include "app/TFPrincipal.h"
#include "db/CallWatch.h"
#include "hostdb/PastaPrograma.h"
#include "db/Connection.h"
#include "reliability/InstalacaoTeste.h"
#include "reliability/RetransmissorTcp.h"
#include "startup/SequenciaInicio.h"
#include "support/ProgramaAlvo.h"
#include "support/ProgramaTeste.h"
#include "support/TestDatabase.h"
#include "support/VariavelAmbiente.h"
#include "sync/ExecutarSincronizacao.h"

namespace {

using namespace std::chrono_literals;
using confiabilidade::EstadoFila;
using confiabilidade::InstalacaoTeste;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

// How many times each document was delivered, from the local transmitter's record.
std::map<std::string, int> Entregas(const InstalacaoTeste& inst) {
    std::map<std::string, int> r;
    std::ifstream in(inst.pasta() / "Veltrax" / "entregues.log");
    for (std::string nome; std::getline(in, nome);) ++r[nome];
    return r;
}

int Ocorrencias(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

// Entries marked 'T' whose document is neither in the queue folder nor delivered.
int MarcadasSemDocumento(const InstalacaoTeste& inst, const EstadoFila& fila) {
    auto documentos = confiabilidade::Arquivos(inst.pastaFila());
    for (const auto& d : confiabilidade::Arquivos(inst.pastaEntregues())) documentos.insert(d);
    int n = 0;
    for (const auto& [codigo, e] : fila) n += e.enviado == "T" && !documentos.count(e.arquivo(codigo));
    return n;
}

void LimparControle(db::Connection& d) {
    d.executeImmediate("DELETE FROM VELTRAX_SINCRONIZACAO");
    d.commitRetaining();
}

class FalhasBanco : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::testServer()) GTEST_SKIP() << "VELTRAX_TEST_FB_SERVER not set";
    }
};

TEST_F(FalhasBanco, MarksTheHostRefusesDeliverNothingAndNoDocumentIsDeliveredTwice) {
    InstalacaoTeste inst(300);
    db::Connection d;
    inst.abrirDados(d);
    LimparControle(d);
    d.executeImmediate("CREATE EXCEPTION MARCA_RECUSADA 'marca recusada pelo host'");
    d.commit();
    d.executeImmediate(
        "CREATE TRIGGER RECUSA_MARCA FOR VELTRAX_FILA BEFORE UPDATE AS BEGIN "
        "IF (NEW.ENVIADO = 'T' AND MOD(NEW.CODIGO, 10) = 3) THEN EXCEPTION MARCA_RECUSADA; END");
    d.commit();
    const EstadoFila inicial = confiabilidade::LerFila(d);
    std::map<std::int32_t, std::string> recusadas;
    std::int32_t travada = 0;
    for (const auto& [codigo, e] : inicial) {
        if (confiabilidade::AguardaUpload(e) || e.enviado != "F") continue;
        if (codigo % 10 == 3) recusadas[codigo] = e.arquivo(codigo);
        else if (!travada && codigo % 10 == 5) travada = codigo;
    }
    ASSERT_GE(recusadas.size(), 10u);
    ASSERT_NE(travada, 0);

    // The host holds one row while the first run walks.
    db::Connection host;
    inst.abrirDados(host);
    host.executeImmediate("UPDATE VELTRAX_FILA SET DATAHORA = DATAHORA WHERE CODIGO = " + std::to_string(travada));
    const auto primeira = testsupport::ExecutarIntegrador(inst.pasta(), {"--sincronizar"}, 300000);
    host.rollback();
    ASSERT_TRUE(primeira.terminou) << primeira.saida;
    EXPECT_EQ(primeira.codigoSaida, 0) << primeira.saida;
    const std::string log1 = confiabilidade::LogsDeExecucao(inst);
    EXPECT_EQ(Ocorrencias(log1, "Problema ao marcar a entrada da fila"), static_cast<int>(recusadas.size()) + 1) << log1;
    EXPECT_EQ(Ocorrencias(log1, "marca recusada pelo host"), static_cast<int>(recusadas.size()));
    EXPECT_NE(log1.find("Chave: " + inicial.at(travada).chave + " Erro: deadlock"), std::string::npos) << log1;
    EXPECT_EQ(confiabilidade::LerFila(d).at(travada).enviado, "F");
    EXPECT_EQ(Entregas(inst).count(inicial.at(travada).arquivo(travada)), 0u);

    // The second run takes the entry the host let go; the refused ones are
    // refused again, and still nothing of theirs is delivered.
    const auto segunda = testsupport::ExecutarIntegrador(inst.pasta(), {"--sincronizar"}, 300000);
    ASSERT_TRUE(segunda.terminou) << segunda.saida;
    EXPECT_EQ(segunda.codigoSaida, 0) << segunda.saida;
    const EstadoFila final = confiabilidade::LerFila(d);
    const auto entregas = Entregas(inst);
    for (const auto& [codigo, arquivo] : recusadas) {
        EXPECT_EQ(final.at(codigo).enviado, "F") << arquivo;
        EXPECT_EQ(entregas.count(arquivo), 0u) << arquivo << " was delivered while its entry stays pending";
    }
    EXPECT_EQ(final.at(travada).enviado, "T");
    int marcadas = 0;
    for (const auto& [codigo, e] : final) {
        if (e.enviado != "T") continue;
        ++marcadas;
        EXPECT_EQ(entregas.count(e.arquivo(codigo)) ? entregas.at(e.arquivo(codigo)) : 0, 1) << e.arquivo(codigo);
    }
    EXPECT_GT(marcadas, 0);
    // Nothing at all was delivered twice (the documents of no queue entry,
    // such as the broker's, included).
    for (const auto& [nome, vezes] : entregas) EXPECT_EQ(vezes, 1) << nome << " was delivered " << vezes << " times";
    EXPECT_EQ(Ocorrencias(confiabilidade::LogsDeExecucao(inst), "marca recusada pelo host"), 2 * static_cast<int>(recusadas.size()));
}

TEST_F(FalhasBanco, TheFinishingAttachmentKilledAtRandomEndsEachRunWithinSecondsAndLosesNothing) {
    InstalacaoTeste inst(3000);
    db::Connection d;  // opened first: the finishing attachment is always newer
    inst.abrirDados(d);
    LimparControle(d);
    testsupport::DialogosGravados dialogos;
    dialogos.respostas.assign(100, true);
    app::TFPrincipal principal(inst.ambiente(dialogos));
    inicio::FormCreate(principal, {});
    std::mt19937 aleatorio(20261213);
    std::uniform_int_distribution<int> marcasAntes(1, 60);

    constexpr int kTentativas = 20;
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        SCOPED_TRACE("trial " + std::to_string(tentativa));
        const std::int64_t antes = confiabilidade::Marcadas(d);
        const std::int64_t alvo = antes + marcasAntes(aleatorio);
        std::atomic<bool> terminou{false};
        sincronizacao::ResultadoSincronizacao resultado{};
        std::thread run([&] {
            resultado = sincronizacao::ExecutarSincronizacao(principal);
            terminou = true;
        });
        confiabilidade::Esperar([&] { return terminou || confiabilidade::Marcadas(d) >= alvo; }, 120s, 2ms);
        const bool cortou = !terminou;
        if (cortou) {
            // A new transaction: the monitoring tables are a snapshot per transaction.
            d.commit();
            d.executeImmediate(
                "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = (SELECT MAX(MON$ATTACHMENT_ID) FROM "
                "MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0)");
            d.commit();
        }
        const auto corte = Relogio::now();
        const bool acabou = confiabilidade::Esperar([&] { return terminou.load(); }, 60s);
        const auto espera = Relogio::now() - corte;
        run.join();
        ASSERT_TRUE(cortou) << "the run ended before its attachment was killed";
        ASSERT_TRUE(acabou) << "the run did not end after its finishing attachment was killed";
        EXPECT_LT(espera, 10s);
        EXPECT_EQ(resultado, sincronizacao::ResultadoSincronizacao::Falhou) << confiabilidade::LogsDeExecucao(inst);
        EXPECT_EQ(MarcadasSemDocumento(inst, confiabilidade::LerFila(d)), 0);
    }
    // Each run's error is in the run log; the queue is finished by a run left alone.
    EXPECT_GE(Ocorrencias(confiabilidade::LogsDeExecucao(inst), sincronizacao::kLogFalhaSincronizacao), kTentativas);
    EXPECT_EQ(sincronizacao::ExecutarSincronizacao(principal), sincronizacao::ResultadoSincronizacao::Concluida);
    const EstadoFila final = confiabilidade::LerFila(d);
    for (const auto& [codigo, e] : final)
        if (!confiabilidade::AguardaUpload(e)) {
            EXPECT_EQ(e.enviado, "T") << e.arquivo(codigo);
        }
    EXPECT_EQ(MarcadasSemDocumento(inst, final), 0);
}

// A window left open while its database goes away during a run and comes
// back (a stopped server: here a relay in front of the shared server,
// frozen and thawed, so that other tests keep their server). The run cut
// off ends with its timeout line; a run while the database stays away
// costs one line, not a hang; the next run (as the window's timer starts
// it) opens the database again, says so, and delivers the rest, each
// document once.
TEST_F(FalhasBanco, AWindowReopensALostDatabaseAtItsNextRunAndDelivers) {
    using sincronizacao::ResultadoSincronizacao;
    InstalacaoTeste inst(3000);
    db::Connection d;
    inst.abrirDados(d);
    LimparControle(d);
    confiabilidade::RetransmissorTcp relay(confiabilidade::PortaServidor());
    const std::string& nome = inst.bancos().nomeDados;  // "host:path"
    const std::string viaRelay = "127.0.0.1/" + std::to_string(relay.porta()) + nome.substr(nome.find(':'));
    hostdb::EscreverTaluIni(inst.pasta(), viaRelay);
    testsupport::DialogosGravados dialogos;
    dialogos.respostas.assign(100, true);  // the overlap guard's question after the cut-off run: go on
    app::TFPrincipal principal(inst.ambiente(dialogos));
    inicio::FormCreate(principal, {});
    ASSERT_EQ(principal.IBDBanco.databaseName(), viaRelay);
    db::setCallLimit(3s);
    struct LimitePadrao {
        ~LimitePadrao() { db::setCallLimit(db::kDefaultCallLimit); }
    } limitePadrao;

    // One run on a thread of its own, as the window's worker makes it; the
    // relay thawed if it outlasts `limite`, so that the test never hangs.
    auto executar = [&](std::chrono::seconds limite, const std::function<void()>& durante = {}) {
        std::atomic<bool> terminou{false};
        ResultadoSincronizacao resultado{};
        std::string erro;  // what escaped the run (the window's worker shows it in a box)
        std::thread run([&] {
            try {
                resultado = sincronizacao::ExecutarSincronizacao(principal);
            } catch (const std::exception& e) {
                erro = e.what();
            }
            terminou = true;
        });
        if (durante) durante();
        const auto inicio = Relogio::now();
        const bool acabou = confiabilidade::Esperar([&] { return terminou.load(); }, limite);
        const auto duracao = Relogio::now() - inicio;
        if (!acabou) relay.descongelar();
        run.join();
        EXPECT_TRUE(acabou) << "the run did not end within " << limite.count() << " s";
        EXPECT_EQ(erro, "") << "an error escaped the run";
        return std::make_pair(resultado, duracao);
    };

    bool cortado = false;
    const auto [primeiro, espera] = executar(60s, [&] {
        confiabilidade::Esperar([&] { return confiabilidade::Marcadas(d) >= 100; }, 120s);
        cortado = confiabilidade::Marcadas(d) < 3000;
        relay.congelar();
    });
    ASSERT_TRUE(cortado) << "the run ended before the database went away";
    EXPECT_EQ(primeiro, ResultadoSincronizacao::Falhou);
    EXPECT_LT(espera, 20s);
    std::string log = confiabilidade::LogsDeExecucao(inst);
    EXPECT_NE(log.find("O banco de dados " + viaRelay + " não respondeu em 3 s"), std::string::npos) << log;

    const auto [ausente, esperaAusente] = executar(30s);
    EXPECT_EQ(ausente, ResultadoSincronizacao::NaoExecutada);
    EXPECT_LT(esperaAusente, 15s);
    log = confiabilidade::LogsDeExecucao(inst);
    EXPECT_EQ(Ocorrencias(log, app::kLogBancoNaoReaberto + viaRelay), 1) << log;

    relay.descongelar();
    const auto [terceiro, esperaTerceiro] = executar(120s);
    EXPECT_EQ(terceiro, ResultadoSincronizacao::Concluida) << confiabilidade::LogsDeExecucao(inst);
    log = confiabilidade::LogsDeExecucao(inst);
    EXPECT_EQ(Ocorrencias(log, app::kLogBancoReaberto + viaRelay), 1) << log;
    EXPECT_EQ(Ocorrencias(log, sincronizacao::kLogFalhaSincronizacao), 0) << log;
    const EstadoFila final = confiabilidade::LerFila(d);
    for (const auto& [codigo, e] : final)
        if (!confiabilidade::AguardaUpload(e)) {
            EXPECT_EQ(e.enviado, "T") << e.arquivo(codigo);
        }
    EXPECT_EQ(MarcadasSemDocumento(inst, final), 0);
    for (const auto& [documento, vezes] : Entregas(inst)) EXPECT_EQ(vezes, 1) << documento;
}

// Stops the server process (found anew: fbguard may have restarted it) and
// sends SIGCONT however the test leaves.
struct ServidorParado {
    long id = confiabilidade::ProcessoServidor();
    ServidorParado() {
        EXPECT_GT(id, 0) << "no server process found on the test server's port";
        if (id > 0) ::kill(static_cast<pid_t>(id), SIGSTOP);
    }
    ~ServidorParado() {
        if (id > 0) ::kill(static_cast<pid_t>(id), SIGCONT);
    }
};

TEST_F(FalhasBanco, AServerThatStopsAnsweringEndsTheRunAndTheCheckWithinTheirLimits) {
    InstalacaoTeste inst(3000);
    {
        db::Connection d;
        inst.abrirDados(d);
        LimparControle(d);
    }
    if (confiabilidade::ProcessoServidor() == 0) GTEST_SKIP() << "no server process found on the test server's port";

    // With a limit of 5 s the run ends by itself: one line naming the
    // database and the wait, exit code 1.
    {
        testsupport::VariavelAmbiente limite("VELTRAX_BANCO_LIMITE", "5");
        testsupport::IntegradorIniciado integrador(inst.pasta(), {"--sincronizar"});
        ASSERT_TRUE(confiabilidade::Esperar(
            [&] { return confiabilidade::Arquivos(inst.pastaEntregues()).size() + confiabilidade::Arquivos(inst.pastaFila()).size() >= 100 || !integrador.rodando(); },
            120s));
        ASSERT_TRUE(integrador.rodando()) << integrador.saida();
        ServidorParado parado;
        const auto inicio = Relogio::now();
        EXPECT_EQ(integrador.terminar(90000), 1) << integrador.saida();
        EXPECT_LT(Relogio::now() - inicio, 60s);
        const std::string log = confiabilidade::LogsDeExecucao(inst);
        EXPECT_NE(log.find("O banco de dados " + inst.bancos().nomeDados + " não respondeu em 5 s"), std::string::npos)
            << log;
        EXPECT_NE(integrador.erro().find("não respondeu em 5 s"), std::string::npos) << integrador.erro();
    }
    ASSERT_TRUE(confiabilidade::ServidorDisponivel(inst.bancos().nomeDados, 60s));
    {
        db::Connection d;
        inst.abrirDados(d);
        EXPECT_EQ(MarcadasSemDocumento(inst, confiabilidade::LerFila(d)), 0);
    }

    // A Unix signal is no stop request for the Windows program (wine ends
    // it at once); its stop paths are the platform tests' under wine.
    const bool sinaisUnix = !testsupport::AlvoWindows();
    // With the default limit, SIGTERM ends the waiting run within 35 s. (The
    // cut-off run left its start row last: the overlap guard would refuse.)
    {
        db::Connection d;
        inst.abrirDados(d);
        LimparControle(d);
    }
    if (sinaisUnix) {
        testsupport::IntegradorIniciado integrador(inst.pasta(), {"--sincronizar"});
        ASSERT_TRUE(confiabilidade::Esperar(
            [&] { return confiabilidade::Arquivos(inst.pastaFila()).size() >= 50 || !integrador.rodando(); }, 120s));
        ASSERT_TRUE(integrador.rodando()) << integrador.saida();
        ServidorParado parado;
        std::this_thread::sleep_for(3s);
        ASSERT_TRUE(integrador.rodando()) << integrador.saida();
        integrador.sinal(SIGTERM);
        const auto sinal = Relogio::now();
        EXPECT_NE(integrador.terminar(60000), -1) << integrador.saida();
        EXPECT_LT(Relogio::now() - sinal, 35s);
    }
    ASSERT_TRUE(confiabilidade::ServidorDisponivel(inst.bancos().nomeDados, 60s));

    // The monitoring check against the silent server: UNKNOWN within its 10 s.
    {
        ServidorParado parado;
        const auto inicio = Relogio::now();
        const auto r = testsupport::ExecutarIntegrador(inst.pasta(), {"--estado", "--verificar"}, 30000);
        EXPECT_LT(Relogio::now() - inicio, 12s);
        ASSERT_TRUE(r.terminou) << r.saida;
        EXPECT_EQ(r.codigoSaida, 3) << r.saida;
        EXPECT_EQ(r.saida.rfind("VELTRAX UNKNOWN - ", 0), 0u) << r.saida;
    }
    if (sinaisUnix) {
        ServidorParado parado;
        testsupport::IntegradorIniciado verificacao(inst.pasta(), {"--estado", "--verificar"});
        std::this_thread::sleep_for(2s);
        verificacao.sinal(SIGTERM);
        EXPECT_EQ(verificacao.terminar(5000), 3) << verificacao.saida();
        EXPECT_NE(verificacao.saidaPadrao().find("VELTRAX UNKNOWN - "), std::string::npos) << verificacao.saida();
    }
    ASSERT_TRUE(confiabilidade::ServidorDisponivel(inst.bancos().nomeDados, 60s));
}

}  // namespace
