// Start-up failures that end the program, seen as the operator sees them:
// the real executable under Qt's offscreen platform, its boxes read through
// the box-recording seam (window/RegistroCaixas.h) while they are open, its
// run log byte for byte, and what the display-less modes say on standard
// error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "app/ConexaoBancos.h"
#include "app/FalhaInicio.h"
#include "startup/Inicio.h"
#include "app/PastasTrabalho.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "support/BancosTeste.h"
#include "support/ProgramaTeste.h"
#include "support/VariavelAmbiente.h"
#include "update/BaixarSendQueue.h"
#include "window/RegistroCaixas.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FbMode;
using testsupport::IntegradorIniciado;
using testsupport::PastaProgramaTeste;
using testsupport::readFile;
using testsupport::Tela;

const std::regex kCarimbo(R"(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2} - )");

// The client's own message for opening `nome` now.
std::string mensagemDoCliente(const std::string& nome) {
    db::Connection c;
    try {
        c.open(nome, app::ParametrosConexaoHost());
    } catch (const db::DbError& e) {
        return e.what();
    }
    ADD_FAILURE() << "opening " << nome << " succeeded";
    return {};
}

// A box line as the seam writes it: title, icon, text with "\n" for breaks.
std::string linhaCaixa(const std::string& titulo, const std::string& icone, std::string texto) {
    texto = std::regex_replace(texto, std::regex("\r\n|\r|\n"), "\\n");
    return titulo + "\t" + icone + "\t" + texto;
}

struct Execucao {
    int codigo = -1;
    long id = 0;
    std::vector<std::string> caixas;  // one line per box, in order
    std::string erro;                 // standard error
    std::string saida;                // standard output
};

// Starts the integrator in `programa` with the box seam on, waits for its end.
Execucao Executar(const PastaProgramaTeste& programa, const std::vector<std::string>& argumentos, Tela tela,
                  const std::string& bucket = {}) {
    const fs::path registro = programa.pasta().parent_path() / "caixas.txt";
    fs::remove(registro);
    testsupport::VariavelAmbiente seam(janela::kVariavelRegistroCaixas, registro.string());
    IntegradorIniciado p(programa.pasta(), argumentos, tela, bucket);
    Execucao r;
    r.id = p.id();
    r.codigo = p.terminar(60000);
    r.erro = p.erro();
    r.saida = p.saidaPadrao();
    std::ifstream in(registro);
    for (std::string linha; std::getline(in, linha);) r.caixas.push_back(linha);
    return r;
}

fs::path arquivoLog(const PastaProgramaTeste& programa, long id) {
    return programa.pasta() / "Veltrax" / "logs" / ("integrador-" + std::to_string(id) + "-1.log");
}

// The run log of a process that wrote exactly one entry: that entry's text
// (stamp and final CR LF checked and taken off).
std::string entradaUnica(const PastaProgramaTeste& programa, long id) {
    const fs::path arquivo = arquivoLog(programa, id);
    if (!fs::exists(arquivo)) return "(no run log " + arquivo.string() + ")";
    const std::string texto = readFile(arquivo);
    std::smatch m;
    if (!std::regex_search(texto, m, kCarimbo) || m.position(0) != 0 || texto.size() < 24 ||
        texto.compare(texto.size() - 2, 2, "\r\n") != 0)
        return "(not one stamped entry: " + texto + ")";
    return texto.substr(22, texto.size() - 24);
}

void executarSql(const std::string& banco, const std::string& sql) {
    db::Connection c;
    c.open(banco, app::ParametrosConexaoHost());
    c.executeImmediate(sql);
    c.commit();
}

// Each failure of start-up that ends the program: with a window a box
// ("Erro", error icon) tells it before the end (exit code 0); the run log
// holds the same entry, byte for byte, as the automatic run makes, whose
// standard error carries it and which shows no box.
TEST(FalhasInicio, EachFailureShowsItsBoxWithAWindowAndItsReasonOnStandardErrorWithout) {
    struct Caso {
        const char* nome;
        std::function<void(PastaProgramaTeste&)> preparar;
        // The run-log entry (empty: none can be written) and the box's text.
        std::function<std::string(PastaProgramaTeste&)> entrada;
        std::function<std::string(PastaProgramaTeste&)> caixa;
        bool bucketSemTransmissor = false;
    };
    auto erro1 = [](PastaProgramaTeste&) {
        return "###  ERRO 1 ### Problema ao abrir banco de dados.\rCaminho do arquivo INI: \rCaminho do banco: \r" +
               mensagemDoCliente("");
    };
    auto erro2 = [](PastaProgramaTeste& p) {
        const std::string nome = (p.pasta() / "sumiu.fdb").string();
        return "###  ERRO 2 ### Problema ao abrir banco de dados de ANEXOS.\rCaminho do banco: " + nome + "\r" +
               mensagemDoCliente(nome);
    };
    auto pasta = [](PastaProgramaTeste& p) {
        return std::string(app::kLogPastaTrabalho) + p.pastaComBarra() + "Veltrax/: Not a directory";
    };
    const std::vector<Caso> casos = {
        {"missing configuration", [](PastaProgramaTeste& p) { p.removerIni(); }, erro1, erro1},
        {"missing attachments database",
         [](PastaProgramaTeste& p) {
             executarSql(p.bancos().nomeDados, "UPDATE PARAMETROS SET CAMINHO_BASE_ANEXOS = '" +
                                                   (p.pasta() / "sumiu.fdb").string() + "' WHERE CODIGO = 1");
         },
         erro2, erro2},
        {"working folder that cannot be created",
         [](PastaProgramaTeste& p) { testsupport::writeFile(p.pasta() / "Veltrax", "um arquivo"); },
         [](PastaProgramaTeste&) { return std::string(); }, pasta},
        {"transmitter that cannot be had", [](PastaProgramaTeste&) {},
         [](PastaProgramaTeste&) { return atualizacao::LogBaixarSendQueue() + "HTTP/1.1 404 Not Found"; },
         [](PastaProgramaTeste&) { return atualizacao::MensagemBaixarSendQueue(); }, true},
    };
    testsupport::ServidorHttp semTransmissor;  // answers 404 to everything
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (Tela tela : {Tela::Offscreen, Tela::Nenhuma}) {
            const bool janela = tela == Tela::Offscreen;
            SCOPED_TRACE(janela ? "window" : "TALU");
            PastaProgramaTeste programa;
            c.preparar(programa);
            const std::string bucket = c.bucketSemTransmissor ? semTransmissor.endereco() : std::string();
            const Execucao r =
                Executar(programa, janela ? std::vector<std::string>{} : std::vector<std::string>{"TALU"}, tela, bucket);
            EXPECT_EQ(r.codigo, 0) << r.erro;
            const std::string entrada = c.entrada(programa);
            const std::string caixa = c.caixa(programa);
            if (!entrada.empty()) {
                EXPECT_EQ(entradaUnica(programa, r.id), entrada);
            } else {
                EXPECT_FALSE(fs::exists(arquivoLog(programa, r.id)));
                // The run log could not be written: its line went to standard error.
                EXPECT_NE(r.erro.find("Log de execução não gravado: "), std::string::npos) << r.erro;
            }
            if (janela) {
                ASSERT_EQ(r.caixas.size(), 1u) << r.erro;
                EXPECT_EQ(r.caixas[0], linhaCaixa("Erro", "Erro", caixa));
            } else {
                EXPECT_TRUE(r.caixas.empty()) << r.caixas.front();
                // Every part of the reason, one line each.
                const std::string razao = entrada.empty() ? caixa : entrada;
                const std::string linhas = std::regex_replace(razao, std::regex("\r\n|\r"), "\n");
                EXPECT_NE(r.erro.find(linhas + "\n"), std::string::npos) << r.erro;
            }
        }
    }
}

// Waits until process `id` has `arquivo` open (the embedded engine holds it).
bool EsperarArquivoAberto(long id, const fs::path& nome) {
    const fs::path arquivo = fs::weakly_canonical(nome);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limite) {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(id) + "/fd", ec)) {
            std::error_code ec2;
            if (fs::read_symlink(fd.path(), ec2) == arquivo) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The embedded engine opens a database file for one process at a time: a
// second start while the window holds the databases is a second copy. With
// a window it shows the second-copy notice; in every mode the run log says
// why in Portuguese, then the client's text; the automatic run also says it
// on standard error. Both end with exit code 0 and leave the first running.
TEST(FalhasInicio, ASecondStartOnTheSameEmbeddedDatabaseIsASecondCopy) {
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    IntegradorIniciado primeiro(programa.pasta(), {}, Tela::Offscreen);
    ASSERT_TRUE(EsperarArquivoAberto(primeiro.id(), programa.bancos().nomeDados)) << primeiro.saida();
    // Past its own search for another copy, which would find the second.
    ASSERT_EQ(primeiro.terminar(1500), -1) << primeiro.saida();
    const std::string cliente = mensagemDoCliente(programa.bancos().nomeDados);
    ASSERT_NE(cliente.find("Database already opened"), std::string::npos) << cliente;
    const std::string entrada = std::string(app::kMensagemBancosEmUso) + "\rBanco: " + programa.bancos().nomeDados +
                                "\r" + cliente;

    const Execucao janela = Executar(programa, {}, Tela::Offscreen);
    EXPECT_EQ(janela.codigo, 0) << janela.erro;
    ASSERT_EQ(janela.caixas.size(), 1u) << janela.erro;
    EXPECT_EQ(janela.caixas[0], linhaCaixa("Erro", "Erro", app::kMensagemOutraInstancia));
    EXPECT_EQ(entradaUnica(programa, janela.id), entrada);

    const Execucao automatico = Executar(programa, {"TALU"}, Tela::Nenhuma);
    EXPECT_EQ(automatico.codigo, 0) << automatico.erro;
    EXPECT_TRUE(automatico.caixas.empty());
    EXPECT_EQ(entradaUnica(programa, automatico.id), entrada);
    EXPECT_NE(automatico.erro.find(std::string(app::kMensagemBancosEmUso) + "\n"), std::string::npos)
        << automatico.erro;

    EXPECT_TRUE(primeiro.rodando());
    primeiro.sinal(SIGTERM);
    EXPECT_EQ(primeiro.terminar(10000), 0);
}

// Through a server, a file that another process's embedded engine holds is
// refused by the server's lock on it: the same second-copy case.
TEST(FalhasInicio, ThroughAServerAFileHeldByAnEmbeddedEngineIsASecondCopy) {
    if (!testsupport::testServer()) GTEST_SKIP() << "no Firebird server (set VELTRAX_TEST_FB_SERVER)";
    PastaProgramaTeste programa(FbMode::Server);
    testsupport::InstalarTransmissorLocal(programa.pasta());
    const std::string nome = programa.bancos().nomeDados;
    db::Connection embutido;  // this process's engine holds the file
    embutido.open(nome.substr(nome.find(':') + 1), app::ParametrosConexaoHost());
    const Execucao r = Executar(programa, {"TALU"}, Tela::Nenhuma);
    EXPECT_EQ(r.codigo, 0) << r.erro;
    const std::string entrada = entradaUnica(programa, r.id);
    EXPECT_EQ(entrada.rfind(std::string(app::kMensagemBancosEmUso) + "\rBanco: " + nome + "\r", 0), 0u) << entrada;
    EXPECT_NE(entrada.find("Database already opened"), std::string::npos) << entrada;
}

// Through a server both copies open the databases: the second finds the
// first among the running processes, shows the notice and ends, leaving no
// run-log entry; the automatic run says it on standard error.
TEST(FalhasInicio, ThroughAServerASecondCopyIsFoundAmongTheProcesses) {
    if (!testsupport::testServer()) GTEST_SKIP() << "no Firebird server (set VELTRAX_TEST_FB_SERVER)";
    PastaProgramaTeste programa(FbMode::Server);
    testsupport::InstalarTransmissorLocal(programa.pasta());
    IntegradorIniciado primeiro(programa.pasta(), {}, Tela::Offscreen);
    ASSERT_EQ(primeiro.terminar(1500), -1) << primeiro.saida();
    const Execucao janela = Executar(programa, {}, Tela::Offscreen);
    EXPECT_EQ(janela.codigo, 0) << janela.erro;
    ASSERT_EQ(janela.caixas.size(), 1u) << janela.erro;
    EXPECT_EQ(janela.caixas[0], linhaCaixa("Erro", "Erro", app::kMensagemOutraInstancia));
    EXPECT_FALSE(fs::exists(arquivoLog(programa, janela.id)));
    const Execucao automatico = Executar(programa, {"TALU"}, Tela::Nenhuma);
    EXPECT_EQ(automatico.codigo, 0) << automatico.erro;
    EXPECT_TRUE(automatico.caixas.empty());
    EXPECT_NE(automatico.erro.find("Existe outra instância do Integrador sendo executada nesta máquina.\n"
                                   "Este processo será encerrado.\n"),
              std::string::npos)
        << automatico.erro;
    primeiro.sinal(SIGTERM);
    EXPECT_EQ(primeiro.terminar(10000), 0);
}

// A step of start-up throws (the broker table lacks a column): the report
// is written, the box names the error and the report, the window stays open
// until it is asked to end.
TEST(FalhasInicio, AStartUpExceptionLeavesTheReportAndShowsItInABox) {
    PastaProgramaTeste programa;
    testsupport::InstalarTransmissorLocal(programa.pasta());
    executarSql(programa.bancos().nomeDados, "ALTER TABLE CORRETORA DROP ANEXOS_S3");
    const fs::path registro = programa.pasta().parent_path() / "caixas.txt";
    testsupport::VariavelAmbiente seam(janela::kVariavelRegistroCaixas, registro.string());
    IntegradorIniciado p(programa.pasta(), {}, Tela::Offscreen);
    std::vector<fs::path> relatorios;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limite && !fs::exists(registro))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const auto& e : fs::directory_iterator(programa.pasta() / "logs")) relatorios.push_back(e.path());
    ASSERT_EQ(relatorios.size(), 1u);
    EXPECT_NE(readFile(relatorios[0]).find("ANEXOS_S3"), std::string::npos);
    const std::string caixas = readFile(registro);
    EXPECT_EQ(caixas.rfind("Erro\tErro\tA inicialização do Integrador não foi concluída.\\n", 0), 0u) << caixas;
    EXPECT_NE(caixas.find("ANEXOS_S3"), std::string::npos) << caixas;
    EXPECT_NE(caixas.find("\\nRelatório de erro: " + relatorios[0].string() + "\n"), std::string::npos) << caixas;
    EXPECT_TRUE(p.rodando()) << p.saida();
    p.sinal(SIGTERM);
    EXPECT_EQ(p.terminar(10000), 0);
}

// SIGTERM while a box of start-up waits for the operator (nobody presses
// it here): the box closes and the program ends with exit code 0, instead
// of going on to the window or staying behind.
TEST(FalhasInicio, SigtermWhileAStartUpBoxIsOpenEndsTheProgram) {
    struct Caso {
        const char* nome;
        std::function<void(PastaProgramaTeste&)> preparar;
        // A file that exists once the box is about to open.
        std::function<bool(PastaProgramaTeste&)> caixaAberta;
    };
    const std::vector<Caso> casos = {
        {"ERRO 1", [](PastaProgramaTeste& p) { p.removerIni(); },
         [](PastaProgramaTeste& p) { return !p.arquivosLog().empty(); }},
        {"start-up exception",
         [](PastaProgramaTeste& p) { executarSql(p.bancos().nomeDados, "ALTER TABLE CORRETORA DROP ANEXOS_S3"); },
         [](PastaProgramaTeste& p) { return fs::exists(p.pasta() / "logs") && !fs::is_empty(p.pasta() / "logs"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaProgramaTeste programa;
        testsupport::InstalarTransmissorLocal(programa.pasta());
        c.preparar(programa);
        IntegradorIniciado p(programa.pasta(), {}, Tela::Offscreen);
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < limite && !c.caixaAberta(programa))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(c.caixaAberta(programa)) << p.saida();
        ASSERT_EQ(p.terminar(500), -1) << "ended without the signal: " << p.saida();
        p.sinal(SIGTERM);
        EXPECT_EQ(p.terminar(10000), 0) << p.saida();
    }
}

}  // namespace
