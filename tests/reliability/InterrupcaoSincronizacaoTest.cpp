// A run cut off in the middle, against databases behind the Firebird server:
// the integrator process killed, and the server itself killed under a run.
// Whatever was committed stays committed, no entry is marked without its
// document on disk, and the next run finishes the queue.
#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <csignal>
#include <exception>
#include <memory>
#include <sstream>
#include <thread>

#include "app/TFPrincipal.h"
#include "db/Connection.h"
#include "reliability/InstalacaoTeste.h"
#include "support/ProgramaTeste.h"
#include "support/TestDatabase.h"
#include "sync/ExecutarSincronizacao.h"
#include "startup/SequenciaInicio.h"

namespace {

using namespace std::chrono_literals;
using confiabilidade::EstadoFila;
using confiabilidade::InstalacaoTeste;

constexpr long long kTamanhoFila = 2000;
// Entries marked before the run is cut off: well into the queue, well before
// the transmitter's first pass at the 1000th entry.
constexpr std::int64_t kMarcadasAntesDoCorte = 300;

class InterrupcaoSincronizacao : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::testServer()) GTEST_SKIP() << "VELTRAX_TEST_FB_SERVER not set";
    }

    static void LimparControle(db::Connection& d) {
        d.executeImmediate("DELETE FROM VELTRAX_SINCRONIZACAO");
        d.commitRetaining();
    }

    // Each entry marked 'T' has its document in the queue folder or among
    // the delivered ones; returns the entries that have none.
    static std::vector<std::string> MarcadasSemDocumento(const EstadoFila& fila, const std::set<std::string>& arquivos) {
        std::vector<std::string> r;
        for (const auto& [codigo, e] : fila)
            if (e.enviado == "T" && !arquivos.count(e.arquivo(codigo))) r.push_back(e.arquivo(codigo));
        return r;
    }

    static std::string Resumo(const std::vector<std::string>& nomes) {
        std::ostringstream s;
        s << nomes.size() << " of them";
        for (size_t i = 0; i < nomes.size() && i < 5; ++i) s << ", " << nomes[i];
        return s.str();
    }

    static std::set<std::string> Unir(std::set<std::string> a, const std::set<std::string>& b) {
        a.insert(b.begin(), b.end());
        return a;
    }

    static std::int64_t Pendentes(const EstadoFila& fila) {
        std::int64_t n = 0;
        for (const auto& [codigo, e] : fila) n += e.enviado == "F";
        return n;
    }

    // The queue as a complete run leaves it: every entry that does not wait
    // for an upload marked, every marked entry's document delivered, nothing
    // left in the queue folder.
    static void VerificarFilaCompleta(const InstalacaoTeste& inst, const EstadoFila& fila) {
        std::vector<std::string> naoMarcadas;
        for (const auto& [codigo, e] : fila)
            if (!confiabilidade::AguardaUpload(e) && e.enviado != "T") naoMarcadas.push_back(e.arquivo(codigo) + " " + e.enviado);
        EXPECT_TRUE(naoMarcadas.empty()) << "entries not marked: " << Resumo(naoMarcadas);
        auto semEntrega = MarcadasSemDocumento(fila, confiabilidade::Arquivos(inst.pastaEntregues()));
        EXPECT_TRUE(semEntrega.empty()) << "marked entries never delivered: " << Resumo(semEntrega);
        std::vector<std::string> restantes;
        for (const auto& nome : confiabilidade::Arquivos(inst.pastaFila()))
            if (nome.ends_with(".json")) restantes.push_back(nome);
        EXPECT_TRUE(restantes.empty()) << "documents left in the queue folder: " << Resumo(restantes);
    }

    // Runs as the operator would after a cut-off run: interactive, the
    // overlap guard asks (the cut-off run left its start row last and sent
    // moments ago) and the operator answers Yes.
    static void SincronizarComoOperador(const InstalacaoTeste& inst) {
        testsupport::DialogosGravados dialogos;
        dialogos.respostas = {true};
        app::TFPrincipal principal(inst.ambiente(dialogos));
        inicio::FormCreate(principal, {});
        sincronizacao::ExecutarSincronizacao(principal);
        EXPECT_EQ(dialogos.perguntas.size(), 1u) << "the overlap guard must ask exactly once";
        EXPECT_TRUE(dialogos.mensagens.empty()) << dialogos.mensagens.front().texto;
    }
};

TEST_F(InterrupcaoSincronizacao, AKilledProcessLosesNothingAndTheNextInteractiveRunFinishesTheQueue) {
    InstalacaoTeste inst(kTamanhoFila);
    db::Connection d;  // the test's own attachment through the server
    inst.abrirDados(d);
    LimparControle(d);
    ASSERT_EQ(Pendentes(confiabilidade::LerFila(d)), kTamanhoFila);

    testsupport::IntegradorIniciado processo(inst.pasta(), {"TALU"});
    ASSERT_TRUE(processo.iniciou());

    std::int64_t marcadas = 0;
    bool terminou = false;
    const auto limite = std::chrono::steady_clock::now() + 180s;
    while ((marcadas = confiabilidade::Marcadas(d)) < kMarcadasAntesDoCorte &&
           std::chrono::steady_clock::now() < limite) {
        if ((terminou = !processo.rodando())) break;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(terminou) << "the run ended before it was killed:\n" << processo.saida();
    ASSERT_GE(marcadas, kMarcadasAntesDoCorte) << "the run did not get going";
    processo.sinal(SIGKILL);
    ASSERT_EQ(processo.terminar(30000), -1);
    ASSERT_FALSE(processo.rodando()) << "the killed process did not end";

    // What the killed run leaves: its marks, each with its document in the
    // queue folder, and at most the document of the entry in hand whose mark
    // was not committed yet.
    const EstadoFila aposCorte = confiabilidade::LerFila(d);
    const auto naFila = confiabilidade::Arquivos(inst.pastaFila());
    const auto entregues = confiabilidade::Arquivos(inst.pastaEntregues());
    std::int64_t marcadasAoMorrer = 0;
    for (const auto& [codigo, e] : aposCorte) marcadasAoMorrer += e.enviado == "T";
    RecordProperty("marcadasAoMorrer", std::to_string(marcadasAoMorrer));
    EXPECT_GE(marcadasAoMorrer, marcadas);
    EXPECT_LT(marcadasAoMorrer, kTamanhoFila);
    auto semDocumento = MarcadasSemDocumento(aposCorte, Unir(naFila, entregues));
    EXPECT_TRUE(semDocumento.empty()) << "marked without a document: " << Resumo(semDocumento);
    std::vector<std::int32_t> documentosPendentes;
    for (const auto& [codigo, e] : aposCorte)
        if (e.enviado != "T" && naFila.count(e.arquivo(codigo))) documentosPendentes.push_back(codigo);
    RecordProperty("documentosPendentes", std::to_string(documentosPendentes.size()));
    EXPECT_LE(documentosPendentes.size(), 1u);
    if (documentosPendentes.size() == 1) {
        // The entry in hand: the first one still to do.
        std::int32_t primeiraPorFazer = 0;
        for (const auto& [codigo, e] : aposCorte)
            if (e.enviado == "F" && !confiabilidade::AguardaUpload(e)) {
                primeiraPorFazer = codigo;
                break;
            }
        EXPECT_EQ(documentosPendentes.front(), primeiraPorFazer);
    }
    EXPECT_EQ(confiabilidade::VersoesControle(d), std::vector<std::string>{"SINC"});

    SincronizarComoOperador(inst);

    const EstadoFila final = confiabilidade::LerFila(d);
    VerificarFilaCompleta(inst, final);
    for (const auto& [codigo, e] : aposCorte) {
        if (e.enviado == "T") {
            EXPECT_EQ(final.at(codigo).enviado, "T") << e.arquivo(codigo);
        }
    }
    EXPECT_EQ(confiabilidade::VersoesControle(d), (std::vector<std::string>{"SINC", "SINC", "2.00"}));
    // The second run took exactly what the killed one left.
    EXPECT_EQ(confiabilidade::RegistrosUltimaLinha(d), Pendentes(aposCorte));
    EXPECT_EQ(confiabilidade::LogsDeExecucao(inst), "");
}

// Joins the worker and waits for the server to be back, also when the test
// fails half-way: later tests need the server.
struct AoSair {
    std::thread* trabalhador;
    std::string nomeBanco;
    ~AoSair() {
        if (trabalhador->joinable()) trabalhador->join();
        if (!confiabilidade::ServidorDisponivel(nomeBanco, 120s))
            ADD_FAILURE() << "the Firebird server did not come back on the test server's port";
    }
};

TEST_F(InterrupcaoSincronizacao, TheServerDyingEndsTheRunByItsErrorPathAndANewProcessFinishesTheQueue) {
    bool supervisionado = false;
    if (confiabilidade::ProcessoServidor(&supervisionado) == 0 || !supervisionado)
        GTEST_SKIP() << "no server process found on the test server's port (processes not readable?) or not restarted by "
                        "fbguard: stopping it would leave it stopped";
    InstalacaoTeste inst(kTamanhoFila);
    {
        db::Connection d;
        inst.abrirDados(d);
        LimparControle(d);
    }

    testsupport::DialogosGravados dialogos;
    auto principal = std::make_unique<app::TFPrincipal>(inst.ambiente(dialogos));
    inicio::FormCreate(*principal, {});

    std::atomic<bool> terminou{false};
    std::string erro;
    bool falhou = false;
    std::thread trabalhador;
    AoSair aoSair{&trabalhador, inst.bancos().nomeDados};
    trabalhador = std::thread([&] {
        try {
            // The run catches its error where it ends and says it failed.
            falhou = sincronizacao::ExecutarSincronizacao(*principal) == sincronizacao::ResultadoSincronizacao::Falhou;
            if (falhou) erro = "logged in " + principal->log.ArquivoAtual();
        } catch (const std::exception& e) {
            falhou = true;
            erro = e.what();
        } catch (...) {
            falhou = true;
            erro = "(not a std::exception)";
        }
        terminou = true;
    });

    std::int64_t marcadas = 0;
    {
        // Closed before the server goes away.
        db::Connection d;
        inst.abrirDados(d);
        confiabilidade::Esperar(
            [&] { return terminou || (marcadas = confiabilidade::Marcadas(d)) >= kMarcadasAntesDoCorte; }, 180s, 10ms);
    }
    ASSERT_FALSE(terminou) << "the run ended before the server was stopped: " << erro;
    ASSERT_GE(marcadas, kMarcadasAntesDoCorte) << "the run did not get going";
    const long servidor = confiabilidade::ProcessoServidor();
    ASSERT_GT(servidor, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(servidor), SIGKILL), 0);

    ASSERT_TRUE(confiabilidade::Esperar([&] { return terminou.load(); }, 120s)) << "the run did not end";
    trabalhador.join();
    EXPECT_TRUE(falhou) << "the run did not fail although the server went away";
    RecordProperty("erro", erro);
    EXPECT_TRUE(principal->SecaoSincronizacao->try_lock()) << "the run lock is still held";
    principal->SecaoSincronizacao->unlock();
    EXPECT_EQ(principal->tela.JSBSincronizar.caption, "Sincronizar");
    EXPECT_FALSE(principal->tela.JvGIFAnimator);
    principal.reset();  // its attachments died with the server

    ASSERT_TRUE(confiabilidade::ServidorDisponivel(inst.bancos().nomeDados, 120s))
        << "the Firebird server did not come back on the test server's port";
    db::Connection d;
    inst.abrirDados(d);
    const EstadoFila aposQueda = confiabilidade::LerFila(d);
    std::int64_t marcadasAposQueda = 0;
    for (const auto& [codigo, e] : aposQueda) marcadasAposQueda += e.enviado == "T";
    RecordProperty("marcadasAposQueda", std::to_string(marcadasAposQueda));
    // Committed marks outlive the server process.
    EXPECT_GE(marcadasAposQueda, marcadas);
    EXPECT_LT(marcadasAposQueda, kTamanhoFila);
    auto semDocumento = MarcadasSemDocumento(
        aposQueda, Unir(confiabilidade::Arquivos(inst.pastaFila()), confiabilidade::Arquivos(inst.pastaEntregues())));
    EXPECT_TRUE(semDocumento.empty()) << "marked without a document: " << Resumo(semDocumento);
    EXPECT_EQ(confiabilidade::VersoesControle(d), std::vector<std::string>{"SINC"}) << "no end row after a failed run";

    // A new process (the host starts it). Its guard sees a run that seems
    // under way and may refuse; then the operator runs it interactively.
    const auto resultado = testsupport::ExecutarIntegrador(inst.pasta(), {"TALU"}, 300000);
    ASSERT_TRUE(resultado.terminou) << resultado.saida;
    EXPECT_EQ(resultado.codigoSaida, 0) << resultado.saida;
    const auto versoes = confiabilidade::VersoesControle(d);
    const bool recusou = versoes == std::vector<std::string>{"SINC"};
    RecordProperty("processoRecusou", recusou ? "yes" : "no");
    if (recusou) {
        // Refused: nothing touched.
        EXPECT_EQ(confiabilidade::LerFila(d).size(), aposQueda.size());
        EXPECT_EQ(Pendentes(confiabilidade::LerFila(d)), Pendentes(aposQueda));
        SincronizarComoOperador(inst);
    }
    VerificarFilaCompleta(inst, confiabilidade::LerFila(d));
    EXPECT_EQ(confiabilidade::VersoesControle(d), (std::vector<std::string>{"SINC", "SINC", "2.00"}));
    EXPECT_EQ(confiabilidade::RegistrosUltimaLinha(d), Pendentes(aposQueda));
}

}  // namespace
