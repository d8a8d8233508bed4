// The self-update end to end, as real processes: the integrator downloads a
// newer version, writes the updater it carries and starts it, and ends; the
// updater puts the new version in place; the next start runs it.
//
// The same tests run against the Windows programs under wine (see
// ProgramaAlvo.h): the files then carry ".exe", the releases are the Windows
// twin of the test program, and what differs on Windows is said where it
// is checked.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "app/ConexaoBancos.h"
#include "app/FalhaInicio.h"
#include "platform/ExecutarComLimite.h"
#include "platform/Renomear.h"
#include "support/Esperar.h"
#include "db/Statement.h"
#include "support/ProgramaAlvo.h"
#include "support/ProgramaTeste.h"
#include "support/ServidorHttp.h"
#include "support/VariavelAmbiente.h"
#include "update/ArquivoVersoes.h"
#include "update/DownloadsTeste.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ArquivoVersoes;
using testsupport::IntegradorIniciado;
using testsupport::AlvoWindows;
using testsupport::kCaminhoVersoes;
using testsupport::readFile;
using testsupport::Tela;

// A program file's name on the target system ("VELTRAX_Atualizador.exe"
// on Windows).
std::string Programa(const std::string& base) { return base + testsupport::SufixoPrograma(); }

// The installed integrator, the downloaded release and the updater in the
// program folder.
std::string Integrador() { return testsupport::NomeIntegrador(); }
std::string Baixado() { return Programa("VELTRAX_IntegradorV2.01"); }
std::string Atualizador() { return Programa("VELTRAX_Atualizador"); }

// The release's and the transmitter's objects in the bucket.
std::string CaminhoPrograma() { return "/integrador-atualizacoes/" + Baixado(); }
std::string CaminhoSendQueue() { return testsupport::kCaminhoSendQueue + testsupport::SufixoPrograma(); }

// The names of the program folder's regular files, but for the libraries
// the Windows program loads.
std::set<std::string> Arquivos(const fs::path& pasta) {
    std::set<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.is_regular_file() && !testsupport::BibliotecaDoAlvo(e.path())) r.insert(e.path().filename().string());
    return r;
}

template <typename F>
bool Esperar(F condicao, std::chrono::seconds limite) {
    return testsupport::Dentro(limite, condicao, 50ms);
}

// The bucket offering version 2.01 with `programa` as its file, beside the
// transmitter.
void OferecerVersao201(testsupport::ServidorHttp& bucket, const std::string& programa) {
    bucket.Servir(CaminhoSendQueue(), testsupport::BytesTransmissorLocal());
    bucket.Servir(kCaminhoVersoes, ArquivoVersoes({{"versao=2.01", "minima=5.10.02", ""}}));
    bucket.Servir(CaminhoPrograma(), programa);
}

size_t Pedidos(const testsupport::ServidorHttp& bucket, const std::string& caminho) {
    size_t n = 0;
    for (const auto& c : bucket.caminhos()) n += c == caminho;
    return n;
}

size_t Entregues(const fs::path& pasta) {
    std::error_code ec;
    if (!fs::exists(pasta / "Veltrax" / "entregues", ec)) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(pasta / "Veltrax" / "entregues"), fs::directory_iterator()));
}

TEST(AutoAtualizacao, AnAutomaticStartHandsOverToTheUpdaterWhichPutsTheNewVersionInPlace) {
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    testsupport::ServidorHttp bucket;
    const std::string novo = testsupport::ProgramaQueResponde("2.01");
    bucket.Servir(CaminhoSendQueue(), testsupport::BytesTransmissorLocal());
    bucket.Servir(kCaminhoVersoes, ArquivoVersoes({{"versao=2.02", "minima=9.00", ""}, {"versao=2.01", "minima=5.10.02", ""}}));
    bucket.Servir(CaminhoPrograma(), novo);
    const testsupport::CaixasFechadas caixas;

    IntegradorIniciado primeiro(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(primeiro.terminar(120000), 0) << primeiro.saida();
    EXPECT_EQ(bucket.caminhos(), (std::vector<std::string>{CaminhoSendQueue(), kCaminhoVersoes, CaminhoPrograma()}));
    EXPECT_NE(programa.textoLog().find(" - Atualização 2.01 baixada; atualizador iniciado\r\n"), std::string::npos)
        << programa.textoLog();

    // The updater ends the swap on its own once the integrator has gone.
    ASSERT_TRUE(Esperar([&] { return !fs::exists(pasta / Baixado()) && !fs::exists(pasta / (Integrador() + ".old")); }, 60s))
        << "files: " << testing::PrintToString(Arquivos(pasta));
    EXPECT_EQ(readFile(pasta / Integrador()), novo);
    EXPECT_EQ(Arquivos(pasta), (std::set<std::string>{Integrador(), Atualizador()}));
    EXPECT_FALSE(fs::exists(pasta / "Veltrax" / testsupport::NomeTransmissor()));
    EXPECT_EQ(Entregues(pasta), 0u) << "no run after the hand-over";
    // One line with both programs' sizes and checksums.
    ASSERT_TRUE(Esperar([&] { return fs::exists(pasta / "Veltrax" / "logs" / "VELTRAX_Atualizador.log"); }, 10s));
    const std::string log = readFile(pasta / "Veltrax" / "logs" / "VELTRAX_Atualizador.log");
    const std::string anterior = testsupport::BytesIntegradorAlvo();
    EXPECT_NE(log.find("Programa substituído pela versão 2.01: anterior " + std::to_string(anterior.size()) +
                       " bytes, SHA-256 " + atualizacao::Sha256Hex(anterior) + "; novo " + std::to_string(novo.size()) +
                       " bytes, SHA-256 " + atualizacao::Sha256Hex(novo) + "\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(caixas.texto(), "") << "a box at a successful update";
    // The log is owner-only (wine keeps no modes: its access list is checked
    // by the platform tests).
    if (!AlvoWindows()) {
        EXPECT_EQ(testsupport::Modo(pasta / "Veltrax" / "logs" / "VELTRAX_Atualizador.log"), 0600u);
    }
}

// Releases served with their right checksums, each a real program that
// answers "--versao" with the offered version, held to the installed
// program's start-up test (the real integrator's "--estado": 0 here). One
// that does worse never takes the program's name: the version is discarded,
// the updater's log has one line with both results, and the next start says
// what was undone and runs its synchronisation with the old program.
// Windows: a crash is no signal but the exit code of the exception (an
// access violation, 0xC0000005); the limit is longer under wine, where the
// installed program's own test takes a few seconds.
TEST(AutoAtualizacao, EachReleaseIsHeldToTheInstalledProgramsStartUpTest) {
    const std::string limite = AlvoWindows() ? "15" : "2";
    const std::string instalada = "; a versão instalada: código de saída 0";
    struct Caso {
        const char* estado;  // the release's answer to --estado
        std::string motivo;  // empty: installed
    } casos[] = {
        {"1", "--estado código de saída 1" + instalada},
        {"3", ""},
        {"trava", "--estado não terminou em " + limite + " segundos" + instalada},
        {"falha", (AlvoWindows() ? "--estado código de saída 0xC0000005"
                                 : "--estado encerrado pelo sinal 11 (Segmentation fault)") + instalada},
    };
    testsupport::VariavelAmbiente variavelLimite("VELTRAX_TESTE_LIMITE_ATUALIZADOR", limite);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        testsupport::PastaProgramaTeste programa;
        const fs::path pasta = programa.pasta();
        testsupport::ServidorHttp bucket;
        const std::string novo = testsupport::ProgramaQueResponde("2.01", c.estado);
        bucket.Servir(CaminhoSendQueue(), testsupport::BytesTransmissorLocal());
        bucket.Servir(kCaminhoVersoes,
                      ArquivoVersoes({{"versao=2.01", "minima=5.10.02", "sha256=" + atualizacao::Sha256Hex(novo)}}));
        bucket.Servir(CaminhoPrograma(), novo);
        const testsupport::CaixasFechadas caixas;

        IntegradorIniciado primeiro(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
        ASSERT_EQ(primeiro.terminar(120000), 0) << primeiro.saida();
        // The updater is done once the downloaded file has gone.
        ASSERT_TRUE(Esperar([&] { return !fs::exists(pasta / Baixado()) &&
                                         testsupport::ProcessosDoPrograma(pasta / Atualizador()) == 0; }, 90s))
            << "files: " << testing::PrintToString(Arquivos(pasta));
        const std::string logAtualizador = readFile(pasta / "Veltrax/logs/VELTRAX_Atualizador.log");
        if (c.motivo.empty()) {
            EXPECT_EQ(readFile(pasta / Integrador()), novo);
            EXPECT_NE(logAtualizador.find("Programa substituído pela versão 2.01"), std::string::npos) << logAtualizador;
            continue;
        }
        EXPECT_EQ(readFile(pasta / Integrador()), testsupport::BytesIntegradorAlvo());
        EXPECT_FALSE(fs::exists(pasta / (Integrador() + ".old")));
        const std::string linha = "A versão 2.01 não passou no teste de início (" + c.motivo +
                                  "); o programa anterior foi mantido e a versão 2.01 não será baixada nas próximas 24 horas";
        EXPECT_NE(logAtualizador.find(linha), std::string::npos) << logAtualizador;
        EXPECT_EQ(std::count(logAtualizador.begin(), logAtualizador.end(), '\n'), 1) << logAtualizador;
        // Windows: the updater sees wine's desktop and says it in a box too.
        if (AlvoWindows()) {
            EXPECT_NE(caixas.texto().find("Erro\tErro\t"), std::string::npos) << caixas.texto();
            EXPECT_NE(caixas.texto().find(linha), std::string::npos) << caixas.texto();
        } else {
            EXPECT_EQ(caixas.texto(), "");
        }

        IntegradorIniciado segundo(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
        ASSERT_EQ(segundo.terminar(120000), 0) << segundo.saida();
        EXPECT_EQ(Pedidos(bucket, CaminhoPrograma()), 1u) << "the discarded version was fetched again";
        EXPECT_GT(Entregues(pasta), 0u) << programa.textoLog();
        const std::string log = programa.textoLog();
        EXPECT_NE(log.find(" - Atualização 2.01 desfeita: " + linha + "; versão 2.00 mantida\r\n"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("Atualizado para"), std::string::npos) << log;
        EXPECT_EQ(Arquivos(pasta), std::set<std::string>{Integrador()});
    }
}

// The updater holds none of the integrator's streams: a reader of
// "--sincronizar 2>&1" sees the end of it when the integrator ends, while
// the updater is still testing a release that hangs (on Windows: the
// updater inherits no handle of the integrator's). Under wine every wine
// process keeps the Unix standard error of the one that started it, for
// wine's own messages, whatever Windows handles it is given: there the
// reader has the standard output, and standard error goes to a file.
TEST(AutoAtualizacao, APipeOnTheIntegratorsOutputEndsWithTheIntegrator) {
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    testsupport::ServidorHttp bucket;
    const std::string novo = testsupport::ProgramaQueResponde("2.01", "trava");
    OferecerVersao201(bucket, novo);
    testsupport::InstalarExecutavel(pasta);
    testsupport::VariavelAmbiente endereco("VELTRAX_ATUALIZACAO_URL", bucket.endereco());
    testsupport::VariavelAmbiente limite("VELTRAX_TESTE_LIMITE_ATUALIZADOR", "30");
    const testsupport::CaixasFechadas caixas;
    std::string comando;
    for (const std::string& parte : testsupport::ComandoDoPrograma(pasta / Integrador(), {"--sincronizar"}))
        comando += "'" + parte + "' ";
    const fs::path erros = pasta.parent_path() / "erros.txt";
    comando += AlvoWindows() ? "2>'" + erros.string() + "' | cat" : "2>&1 | cat";
    std::vector<std::string> ambiente = platform::ambienteSem({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    for (const auto& [nome, valor] : testsupport::AmbienteDoAlvo()) ambiente.push_back(nome + "=" + valor);
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = platform::executarComLimite("/bin/sh", {"-c", comando}, ambiente, pasta.string(), 25s, 1 << 20);
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    EXPECT_TRUE(r.terminouNormalmente()) << platform::DescreverFim(r, 25s) << "\n" << r.saida;
    EXPECT_EQ(r.codigo, 0) << r.saida;
    const std::string saida = r.saida + (AlvoWindows() ? readFile(erros) : std::string());
    EXPECT_NE(saida.find("Atualização 2.01 baixada; atualizador iniciado"), std::string::npos) << saida;
    EXPECT_LT(duracao, 20s);
    EXPECT_NE(testsupport::ProcessosDoPrograma(pasta / Atualizador()), 0) << "the updater had already ended";
    // The release hangs: the updater drops it at its limit.
    EXPECT_TRUE(Esperar([&] { return testsupport::ProcessosDoPrograma(pasta / Atualizador()) == 0; }, 60s));
    EXPECT_EQ(readFile(pasta / Integrador()), testsupport::BytesIntegradorAlvo());
}

// An HTML page served as the program (status 200, no checksum): discarded
// with one run-log line (it is no program of the system's format: ELF on
// Linux, PE on Windows), and the run goes on and delivers.
TEST(AutoAtualizacao, AnHtmlPageServedAsTheProgramIsDiscardedAndTheRunGoesOn) {
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    testsupport::ServidorHttp bucket;
    OferecerVersao201(bucket, "<!DOCTYPE html><html><body>Manutenção</body></html>");
    for (int inicio = 1; inicio <= 2; ++inicio) {
        SCOPED_TRACE(inicio);
        IntegradorIniciado integrador(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
        ASSERT_EQ(integrador.terminar(120000), 0) << integrador.saida();
        EXPECT_EQ(Pedidos(bucket, CaminhoPrograma()), 1u);
        EXPECT_EQ(Arquivos(pasta), std::set<std::string>{Integrador()});
        const std::string log = programa.textoLog();
        const std::string formato = AlvoWindows() ? "não é PE" : "não é ELF";
        EXPECT_NE(log.find(" - Atualização 2.01 descartada: não é um programa deste sistema (" + formato + ")\r\n"),
                  std::string::npos)
            << log;
    }
    EXPECT_GT(Entregues(pasta), 0u) << programa.textoLog();
    // Both starts ran their synchronisation: a start and an end row each.
    const auto linhas = programa.versoesControle();
    EXPECT_EQ(std::vector<std::string>(linhas.end() - std::min<size_t>(4, linhas.size()), linhas.end()),
              (std::vector<std::string>{"SINC", "2.00", "SINC", "2.00"}));
}

// The program file made immutable (chattr +i) while it runs; mutable again
// however the test leaves, so that its folder can be removed.
class ProgramaImutavel {
public:
    explicit ProgramaImutavel(const fs::path& arquivo) : arquivo_(arquivo) {
        feito_ = std::system(("chattr +i '" + arquivo_.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~ProgramaImutavel() {
        if (feito_) std::system(("chattr -i '" + arquivo_.string() + "'").c_str());
    }
    bool feito() const { return feito_; }

private:
    fs::path arquivo_;
    bool feito_ = false;
};

// A swap the file system refuses (in the field: a program file the
// service's user may not replace) is undone like a failed start-up test:
// the version is discarded for a day, so the next start says what was
// undone and makes its run instead of downloading and handing over again.
TEST(AutoAtualizacao, ASwapTheFileSystemRefusesDiscardsTheVersionAndTheNextStartMakesItsRun) {
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    testsupport::InstalarExecutavel(pasta);
    ProgramaImutavel imutavel(pasta / Integrador());
    if (!imutavel.feito()) GTEST_SKIP() << "chattr +i is not possible here (not root, or the file system has no such flag)";
    testsupport::ServidorHttp bucket;
    OferecerVersao201(bucket, testsupport::ProgramaQueResponde("2.01"));
    const testsupport::CaixasFechadas caixas;

    IntegradorIniciado primeiro(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(primeiro.terminar(120000), 0) << primeiro.saida();
    ASSERT_NE(programa.textoLog().find(" - Atualização 2.01 baixada; atualizador iniciado\r\n"), std::string::npos)
        << programa.textoLog();
    const fs::path logAtualizador = pasta / "Veltrax/logs/VELTRAX_Atualizador.log";
    ASSERT_TRUE(Esperar([&] { return fs::exists(logAtualizador) &&
                                     testsupport::ProcessosDoPrograma(pasta / Atualizador()) == 0; }, 60s));
    // Windows: the program names its files on wine's drive Z:, and wine
    // answers the refused link as access denied.
    const std::string motivo = "Não foi possível manter \"" + testsupport::CaminhoVistoPeloAlvo(pasta / Integrador()) +
                               "\" para \"" + testsupport::CaminhoVistoPeloAlvo(pasta / (Integrador() + ".old")) +
                               "\": " + (AlvoWindows() ? "Permission denied" : "Operation not permitted");
    EXPECT_NE(readFile(logAtualizador).find(motivo), std::string::npos) << readFile(logAtualizador);
    EXPECT_EQ(readFile(pasta / Integrador()), testsupport::BytesIntegradorAlvo());

    IntegradorIniciado segundo(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(segundo.terminar(120000), 0) << segundo.saida();
    EXPECT_EQ(Pedidos(bucket, CaminhoPrograma()), 1u) << "the undone version was fetched again";
    const std::string log = programa.textoLog();
    EXPECT_NE(log.find(" - Atualização 2.01 desfeita: " + motivo + "; versão 2.00 mantida\r\n"), std::string::npos)
        << log;
    EXPECT_GT(Entregues(pasta), 0u) << log;
    const auto linhas = programa.versoesControle();
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(linhas.end() - 2, linhas.end()), (std::vector<std::string>{"SINC", "2.00"}));
    EXPECT_EQ(Arquivos(pasta), std::set<std::string>{Integrador()});
}

// A program that never passed a test under the program's name, the old one
// as ".old" and no record (an updater that kept none was stopped after its
// swap): the start puts the old program back over its own running file and
// goes on as it. Windows lets a running program's file be renamed, not
// replaced: it goes aside as ".substituido" (wine allows the same), the
// restored program takes the name, and the file aside, still in use by the
// process that waits for the restored one, is removed by the next start.
TEST(AutoAtualizacao, AStartPutsTheOldProgramBackOverItsOwnRunningFile) {
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    testsupport::InstalarExecutavel(pasta);
    const std::string antigo = testsupport::BytesIntegradorAlvo();
    const std::string naoTestado = antigo + "\nveltrax 2.01\n";
    // Removed first: the installed file may be a link into the build.
    fs::remove(pasta / Integrador());
    testsupport::writeFile(pasta / Integrador(), naoTestado);
    testsupport::writeFile(pasta / (Integrador() + ".old"), antigo);
    for (const auto& nome : {Integrador(), Integrador() + ".old"})
        fs::permissions(pasta / nome, fs::perms::owner_all);
    const std::string aparte = Integrador() + ".substituido";

    IntegradorIniciado primeiro(pasta, {"TALU"}, Tela::Nenhuma);
    ASSERT_EQ(primeiro.terminar(120000), 0) << primeiro.saida();
    EXPECT_EQ(readFile(pasta / Integrador()), antigo);
    EXPECT_FALSE(fs::exists(pasta / (Integrador() + ".old")));
    const std::string log = programa.textoLog();
    EXPECT_NE(log.find(" - Atualização 2.00 interrompida antes do teste; versão 2.00 restaurada\r\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Não foi possível restaurar"), std::string::npos) << log;
    // The restored program made the run.
    auto linhas = programa.versoesControle();
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "SINC"), 1) << log;
    if (AlvoWindows()) {
        EXPECT_EQ(readFile(pasta / aparte), naoTestado);
    } else {
        EXPECT_FALSE(fs::exists(pasta / aparte));
    }

    IntegradorIniciado segundo(pasta, {"TALU"}, Tela::Nenhuma);
    ASSERT_EQ(segundo.terminar(120000), 0) << segundo.saida();
    EXPECT_EQ(readFile(pasta / Integrador()), antigo);
    EXPECT_FALSE(fs::exists(pasta / aparte));
    linhas = programa.versoesControle();
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "SINC"), 2) << programa.textoLog();
}

// The program file in use at the swap: a start made while the updater
// tests a release runs on (its transmitter held open) when the release has
// passed, and the release takes the program's name all the same. Linux
// replaces the file under the running program. Windows refuses to replace a
// running program's file (wine too) but lets it be renamed: the running
// file goes aside and the new one takes the name; the copy runs on from the
// aside file, and ".old", a second name of that file, stays until it ends.
TEST(AutoAtualizacao, AProgramFileInUseAtTheSwap) {
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    const fs::path liberarTeste = pasta / "liberar-teste", liberarTransmissor = pasta / "liberar-transmissor";
    testsupport::ServidorHttp bucket;
    const std::string novo =
        testsupport::ProgramaQueResponde("2.01", "ok", testsupport::CaminhoVistoPeloAlvo(liberarTeste));
    OferecerVersao201(bucket, novo);
    const testsupport::CaixasFechadas caixas;

    IntegradorIniciado primeiro(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(primeiro.terminar(120000), 0) << primeiro.saida();
    // The updater tests the release, which waits to be let go.
    ASSERT_TRUE(Esperar([&] { return testsupport::ProcessosDoPrograma(pasta / Baixado()) == 1; }, 60s));
    // A start now runs the installed program until its transmitter is let go.
    const fs::path transmissor = pasta / "Veltrax" / testsupport::NomeTransmissor();
    bucket.Servir(CaminhoSendQueue(),
                  testsupport::ProgramaQueResponde("", "0", testsupport::CaminhoVistoPeloAlvo(liberarTransmissor)));
    IntegradorIniciado segundo(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_TRUE(Esperar([&] { return testsupport::ProcessosDoPrograma(transmissor) == 1; }, 90s))
        << segundo.saida() << programa.textoLog();
    testsupport::writeFile(liberarTeste, "");
    const fs::path atualizador = pasta / Atualizador();
    ASSERT_TRUE(Esperar([&] { return testsupport::ProcessosDoPrograma(atualizador) == 0; }, 60s));
    EXPECT_TRUE(segundo.rodando()) << "the program was no longer in use at the swap";
    EXPECT_EQ(readFile(pasta / Integrador()), novo);
    const std::string logAtualizador = readFile(pasta / "Veltrax/logs/VELTRAX_Atualizador.log");
    EXPECT_NE(logAtualizador.find("Programa substituído pela versão 2.01"), std::string::npos) << logAtualizador;
    EXPECT_EQ(logAtualizador.find("Não foi possível"), std::string::npos) << logAtualizador;
    const std::string aparte = Integrador() + platform::kSufixoProgramaSubstituido;
    if (AlvoWindows()) {
        EXPECT_TRUE(readFile(pasta / aparte) == testsupport::BytesIntegradorAlvo()) << "the running file is not aside";
        EXPECT_TRUE(fs::equivalent(pasta / aparte, pasta / (Integrador() + ".old")));
        EXPECT_NE(logAtualizador.find(".old\" fica até um próximo início"), std::string::npos) << logAtualizador;
    } else {
        EXPECT_EQ(Arquivos(pasta).count(aparte), 0u);
    }
    testsupport::writeFile(liberarTransmissor, "");
    // The copy that ran from the old file ends as it would have.
    EXPECT_EQ(segundo.terminar(120000), 0) << segundo.saida();
    fs::remove(liberarTeste);
    fs::remove(liberarTransmissor);
}

// A start while the updater still tests a release (one that hangs): it
// leaves the update to that updater (no second download, no second
// updater, one line saying so) and makes its run with the installed program.
TEST(AutoAtualizacao, AStartWhileAnUpdaterIsAtWorkMakesItsRunWithoutASecondUpdater) {
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    testsupport::ServidorHttp bucket;
    OferecerVersao201(bucket, testsupport::ProgramaQueResponde("2.01", "trava"));
    testsupport::VariavelAmbiente limite("VELTRAX_TESTE_LIMITE_ATUALIZADOR", "40");
    const testsupport::CaixasFechadas caixas;

    IntegradorIniciado primeiro(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(primeiro.terminar(120000), 0) << primeiro.saida();
    const fs::path atualizador = pasta / Atualizador();
    ASSERT_GT(testsupport::ProcessosDoPrograma(atualizador), 0) << "the updater had already ended";
    // The updater is testing the release (the installed program's own test,
    // which comes first, is over).
    ASSERT_TRUE(Esperar([&] { return testsupport::ProcessosDoPrograma(pasta / Baixado()) == 1; }, 30s));

    IntegradorIniciado segundo(pasta, {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(segundo.terminar(120000), 0) << segundo.saida();
    EXPECT_EQ(testsupport::ProcessosDoPrograma(atualizador), 1) << "the updater ended before the second start did";
    EXPECT_EQ(Pedidos(bucket, CaminhoPrograma()), 1u) << "a second download while the updater was at work";
    const std::string log = programa.textoLog();
    EXPECT_NE(log.find(" - Atualização não verificada: o atualizador desta pasta ainda está em execução\r\n"),
              std::string::npos)
        << log;
    EXPECT_GT(Entregues(pasta), 0u) << log << segundo.saida();

    // The one updater drops the release at its limit; the program stays.
    EXPECT_TRUE(Esperar([&] { return testsupport::ProcessosDoPrograma(atualizador) == 0; }, 90s));
    EXPECT_EQ(readFile(pasta / Integrador()), testsupport::BytesIntegradorAlvo());
}

// SIGTERM while a download drips (the transmitter's, or the new program's
// during the update check): the program ends within 2 seconds with the exit
// code of a stop (0; 1 for "--sincronizar": no run was made), leaves no
// partial file, runs nothing, and says in the run log and on standard error
// at which step it was asked to end.
TEST(AutoAtualizacao, SigtermDuringADownloadEndsTheProgramAtOnceAndSaysSo) {
    struct Caso {
        const char* modo;
        std::string caminho;  // the download that drips
        const char* etapa;
        int codigo;
    };
    const Caso casos[] = {
        {"TALU", CaminhoPrograma(), "verificação de atualização", 0},
        {"--sincronizar", CaminhoPrograma(), "verificação de atualização", 1},
        {"TALU", CaminhoSendQueue(), "download do transmissor", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.caminho);
        testsupport::PastaProgramaTeste programa;
        const fs::path pasta = programa.pasta();
        testsupport::ServidorHttp bucket;
        bucket.Servir(CaminhoSendQueue(), testsupport::BytesTransmissorLocal());
        bucket.Servir(kCaminhoVersoes, ArquivoVersoes({{"versao=2.01", "minima=5.10.02", ""}}));
        bucket.Responder(c.caminho, {200, "", false, 1000, false, 500ms});

        IntegradorIniciado integrador(pasta, {c.modo}, Tela::Nenhuma, bucket.endereco());
        ASSERT_TRUE(Esperar([&] { return Pedidos(bucket, c.caminho) == 1; }, 60s)) << integrador.saida();
        std::this_thread::sleep_for(1s);
        const auto sinal = std::chrono::steady_clock::now();
        integrador.sinal(SIGTERM);
        EXPECT_EQ(integrador.terminar(10000), c.codigo) << integrador.saida();
        EXPECT_LT(std::chrono::steady_clock::now() - sinal, 2s);
        EXPECT_EQ(Arquivos(pasta), std::set<std::string>{Integrador()});
        EXPECT_EQ(Entregues(pasta), 0u);
        const std::string log = programa.textoLog();
        EXPECT_EQ(log.find("Atualização"), std::string::npos) << log;
        const std::string linha = app::LogEncerradoNaInicializacao(c.etapa);
        EXPECT_NE(log.find(" - " + linha + "\r\n"), std::string::npos) << log;
        EXPECT_NE(integrador.erro().find(linha), std::string::npos) << integrador.saida();
        const auto linhas = programa.versoesControle();
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "SINC"), 0) << "a run was started";
    }
}

}  // namespace

namespace {

// Without its transmitter the integrator cannot deliver anything: a failed
// download ends the automatic start with exit code 0 and the reason in the
// run log, before any run.
TEST(AutoAtualizacao, AnAutomaticStartWhoseTransmitterCannotBeDownloadedEndsWithItsReason) {
    testsupport::PastaProgramaTeste programa;
    testsupport::ServidorHttp bucket;
    bucket.Responder(CaminhoSendQueue(), {404, "", false});
    IntegradorIniciado integrador(programa.pasta(), {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(integrador.terminar(120000), 0) << integrador.saida();
    EXPECT_EQ(bucket.caminhos(), std::vector<std::string>{CaminhoSendQueue()});
    const auto logs = programa.arquivosLog();
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = readFile(logs[0]);
    EXPECT_NE(log.find(" - Problema ao baixar sendQueue. Erro: HTTP/1.1 404 Not Found\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one entry only: " << log;
    EXPECT_FALSE(fs::exists(programa.pasta() / "Veltrax" / "sendQueue"));
}

}  // namespace

namespace {

// Without a display nobody can answer the proxy prompts: each keeps its
// pre-filled value at once, the environment's proxy, so the downloads go
// through it and nothing waits on standard input.
TEST(AutoAtualizacao, AProxyInTheEnvironmentWithoutADisplayIsTakenAsItIsAndWaitsForNobody) {
    testsupport::PastaProgramaTeste programa;
    testsupport::ServidorHttp bucket, proxy;
    proxy.Servir(bucket.endereco() + CaminhoSendQueue(), testsupport::BytesTransmissorLocal());
    proxy.Servir(bucket.endereco() + kCaminhoVersoes, ArquivoVersoes({{"versao=2.00", "minima=1", ""}}));
    testsupport::VariavelAmbiente variavel("http_proxy", proxy.endereco());
    IntegradorIniciado integrador(programa.pasta(), {"TALU"}, Tela::Nenhuma, bucket.endereco());
    ASSERT_EQ(integrador.terminar(120000), 0) << integrador.saida();
    EXPECT_TRUE(bucket.pedidos().empty());
    EXPECT_EQ(proxy.caminhos(), (std::vector<std::string>{bucket.endereco() + CaminhoSendQueue(),
                                                           bucket.endereco() + kCaminhoVersoes}));
    EXPECT_TRUE(fs::exists(programa.pasta() / "Veltrax" / "sendQueue"));
    EXPECT_NE(integrador.erro().find("Sua rede utiliza proxy?"), std::string::npos) << integrador.erro();
    EXPECT_NE(integrador.erro().find("(resposta: 127.0.0.1)"), std::string::npos) << integrador.erro();
}

}  // namespace
