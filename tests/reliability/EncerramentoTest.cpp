// The integrator as a real process on a bad day: stopped by SIGTERM in the
// middle of a run or while its transmitter hangs, killed at random instants
// of its walk, started a second time while the first writes, with its queue
// folder on another file system, and the order in which a document and its
// entry's mark reach the disk.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonParseError>

#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "db/Connection.h"
#include "reliability/InstalacaoTeste.h"
#include "support/ProgramaTeste.h"
#include "support/TestDatabase.h"
#include "transmit/EnviarArquivosFila.h"

namespace {

using namespace std::chrono_literals;
using confiabilidade::EstadoFila;
using confiabilidade::InstalacaoTeste;
using testsupport::FbMode;
namespace fs = std::filesystem;

using Integrador = testsupport::IntegradorIniciado;

std::set<std::string> Documentos(const InstalacaoTeste& inst) {
    auto r = confiabilidade::Arquivos(inst.pastaFila());
    auto entregues = confiabilidade::Arquivos(inst.pastaEntregues());
    r.insert(entregues.begin(), entregues.end());
    return r;
}

EstadoFila LerFila(const InstalacaoTeste& inst) {
    db::Connection d;
    inst.abrirDados(d);
    return confiabilidade::LerFila(d);
}

std::vector<std::string> VersoesControle(const InstalacaoTeste& inst) {
    db::Connection d;
    inst.abrirDados(d);
    return confiabilidade::VersoesControle(d);
}

// Entries marked 'T' whose document is nowhere.
std::vector<std::string> MarcadasSemDocumento(const EstadoFila& fila, const std::set<std::string>& documentos) {
    std::vector<std::string> r;
    for (const auto& [codigo, e] : fila)
        if (e.enviado == "T" && !documentos.count(e.arquivo(codigo))) r.push_back(e.arquivo(codigo));
    return r;
}

// After a complete run: every entry that does not wait for an upload marked
// and its document delivered.
void VerificarFilaCompleta(const InstalacaoTeste& inst) {
    const EstadoFila fila = LerFila(inst);
    const auto entregues = confiabilidade::Arquivos(inst.pastaEntregues());
    int naoMarcadas = 0, semEntrega = 0;
    for (const auto& [codigo, e] : fila) {
        if (confiabilidade::AguardaUpload(e)) continue;
        naoMarcadas += e.enviado != "T";
        semEntrega += !entregues.count(e.arquivo(codigo));
    }
    EXPECT_EQ(naoMarcadas, 0);
    EXPECT_EQ(semEntrega, 0);
}

void InstalarTransmissor(const InstalacaoTeste& inst, const std::string& script) {
    const fs::path destino = inst.pasta() / "Veltrax" / "sendQueue";
    fs::remove(destino);
    std::ofstream(destino) << script;
    fs::permissions(destino, fs::perms::owner_all);
}

TEST(Encerramento, SigtermStopsTheRunAfterTheEntryInHandAndTheNextRunFinishesTheQueue) {
    InstalacaoTeste inst(3000, FbMode::Embedded);
    Integrador integrador(inst.pasta(), {"TALU"});
    ASSERT_TRUE(confiabilidade::Esperar([&] { return Documentos(inst).size() >= 300 || !integrador.rodando(); }, 120s));
    ASSERT_TRUE(integrador.rodando()) << "the run ended before the signal:\n" << integrador.saida();
    integrador.sinal(SIGTERM);
    const auto sinal = std::chrono::steady_clock::now();
    EXPECT_EQ(integrador.terminar(20000), 0) << integrador.saida();
    EXPECT_LT(std::chrono::steady_clock::now() - sinal, 10s);

    const EstadoFila parada = LerFila(inst);
    int marcadas = 0, pendentes = 0;
    for (const auto& [codigo, e] : parada) {
        marcadas += e.enviado == "T";
        pendentes += e.enviado == "F" && !confiabilidade::AguardaUpload(e);
    }
    EXPECT_GT(marcadas, 0);
    EXPECT_GT(pendentes, 0) << "the signal did not stop the run";
    EXPECT_TRUE(MarcadasSemDocumento(parada, Documentos(inst)).empty());
    // A stopped run still hands its documents over and writes its end row.
    EXPECT_EQ(VersoesControle(inst), (std::vector<std::string>{"SINC", "2.00"}));
    EXPECT_TRUE(confiabilidade::Arquivos(inst.pastaFila()).empty());
    EXPECT_EQ(confiabilidade::LogsDeExecucao(inst), "");

    auto segunda = testsupport::ExecutarIntegrador(inst.pasta(), {"TALU"}, 300000);
    EXPECT_EQ(segunda.codigoSaida, 0) << segunda.saida;
    VerificarFilaCompleta(inst);
    const EstadoFila final = LerFila(inst);
    for (const auto& [codigo, e] : parada) {
        if (e.enviado == "T") {
            EXPECT_EQ(final.at(codigo).enviado, "T");
        }
    }
}

TEST(Encerramento, SigtermWhileTheTransmitterHangsEndsItAfterThirtySeconds) {
    InstalacaoTeste inst(30, FbMode::Embedded);
    // A transmitter that ignores SIGTERM, as does the program it waits for.
    InstalarTransmissor(inst, "#!/bin/sh\ntrap '' TERM\necho $$ > transmissor.pid\nsleep 600\n");
    const fs::path pidTransmissor = inst.pasta() / "Veltrax" / "transmissor.pid";
    Integrador integrador(inst.pasta(), {"TALU"});
    ASSERT_TRUE(confiabilidade::Esperar([&] { return fs::exists(pidTransmissor) || !integrador.rodando(); }, 120s));
    ASSERT_TRUE(integrador.rodando()) << integrador.saida();
    integrador.sinal(SIGTERM);
    const auto sinal = std::chrono::steady_clock::now();
    EXPECT_EQ(integrador.terminar(60000), 0) << integrador.saida();
    const auto espera = std::chrono::steady_clock::now() - sinal;
    EXPECT_GE(espera, 30s);
    EXPECT_LT(espera, 40s);

    // The transmitter and what it started are gone (once the system has
    // reaped the orphaned child).
    const pid_t transmissor = std::stoi(testsupport::readFile(pidTransmissor));
    EXPECT_TRUE(confiabilidade::Esperar([&] { return ::kill(-transmissor, 0) != 0 && errno == ESRCH; }, 10s));
    // The documents wait for the next run; their entries are marked.
    const EstadoFila fila = LerFila(inst);
    EXPECT_TRUE(MarcadasSemDocumento(fila, confiabilidade::Arquivos(inst.pastaFila())).empty());
    EXPECT_FALSE(confiabilidade::Arquivos(inst.pastaFila()).empty());
    EXPECT_NE(confiabilidade::LogsDeExecucao(inst).find(transmissao::kLogTransmissorEncerrado), std::string::npos)
        << confiabilidade::LogsDeExecucao(inst);
    EXPECT_EQ(VersoesControle(inst), (std::vector<std::string>{"SINC", "2.00"}));
}

TEST(Encerramento, ASecondStartLeavesTheFirstProcesssPartialDocumentAlone) {
    InstalacaoTeste inst(2000, FbMode::Embedded);
    Integrador primeiro(inst.pasta(), {"TALU"});
    ASSERT_TRUE(confiabilidade::Esperar([&] { return Documentos(inst).size() >= 100 || !primeiro.rodando(); }, 120s));
    ASSERT_TRUE(primeiro.rodando()) << primeiro.saida();
    primeiro.sinal(SIGSTOP);
    // The first process, stopped in the middle of writing a document.
    const fs::path parcial = inst.pastaFila() / (".CLIENTES_1;7_77.json.tmp-" + std::to_string(primeiro.id()));
    testsupport::writeFile(parcial, "{\r\n  \"versao\":");
    const fs::path legado = inst.pasta() / "Veltrax" / ("fila.tmp-" + std::to_string(primeiro.id()));
    testsupport::writeFile(legado, "{");

    auto segundo = testsupport::ExecutarIntegrador(inst.pasta(), {"TALU"}, 60000);
    EXPECT_TRUE(segundo.terminou);
    EXPECT_EQ(segundo.codigoSaida, 0) << segundo.saida;
    EXPECT_TRUE(fs::exists(parcial));
    EXPECT_TRUE(fs::exists(legado));

    // The first finishes its write and its run.
    fs::remove(parcial);
    fs::remove(legado);
    primeiro.sinal(SIGCONT);
    EXPECT_EQ(primeiro.terminar(300000), 0) << primeiro.saida();
    VerificarFilaCompleta(inst);
}

TEST(Encerramento, AQueueFolderLinkedToAnotherFileSystemExportsAndMarksEveryEntry) {
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
    InstalacaoTeste inst(200, FbMode::Embedded);
    const fs::path outra = fs::path("/dev/shm") / ("veltrax-fila-" + std::to_string(::getpid()));
    fs::remove_all(outra);
    fs::create_directories(outra);
    fs::create_directories(inst.pasta() / "Veltrax");
    fs::create_directory_symlink(outra, inst.pastaFila());
    auto r = testsupport::ExecutarIntegrador(inst.pasta(), {"TALU"}, 300000);
    EXPECT_EQ(r.codigoSaida, 0) << r.saida;
    VerificarFilaCompleta(inst);
    EXPECT_EQ(confiabilidade::LogsDeExecucao(inst), "");
    fs::remove_all(outra);
}

// The named documents in `pasta` that are not whole (cut short, or not
// JSON at all).
std::vector<std::string> DocumentosIncompletos(const fs::path& pasta) {
    std::vector<std::string> r;
    for (const auto& nome : confiabilidade::Arquivos(pasta)) {
        if (nome.starts_with(".")) continue;  // a writer's temporary, never a document
        const std::string texto = testsupport::readFile(pasta / nome);
        QJsonParseError erro{};
        QJsonDocument::fromJson(QByteArray(texto.data(), static_cast<qsizetype>(texto.size())), &erro);
        if (!nome.ends_with(".json") || !texto.ends_with("}\r\n") || erro.error != QJsonParseError::NoError)
            r.push_back(nome);
    }
    return r;
}

// A killed run leaves its start row last, which makes the next unattended
// run stop at the overlap guard: the operator's "Sim", as it were.
void EsquecerRunInterrompido(const InstalacaoTeste& inst) {
    db::Connection d;
    inst.abrirDados(d);
    d.executeImmediate("DELETE FROM VELTRAX_SINCRONIZACAO");
    d.commit();
}

// Whether a process runs in `pasta` (its working folder): the transmitter,
// started in Veltrax/ in a session of its own, outlives an integrator killed
// by SIGKILL and goes on moving documents for a moment.
bool ProcessoNaPasta(const fs::path& pasta) {
    std::error_code ec;
    const fs::path alvo = fs::canonical(pasta, ec);
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        std::error_code ecLink;
        const fs::path cwd = fs::read_symlink(e.path() / "cwd", ecLink);
        if (!ecLink && cwd == alvo) return true;
    }
    return false;
}

TEST(Encerramento, KilledAtRandomInstantsOfItsWalkEveryMarkedEntryHasItsWholeDocument) {
    InstalacaoTeste inst(3000, FbMode::Embedded);
    const unsigned semente = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(semente));
    std::mt19937 aleatorio(semente);
    std::uniform_int_distribution<int> atraso(0, 1500);
    for (int rodada = 0; rodada < 4; ++rodada) {
        SCOPED_TRACE("round " + std::to_string(rodada + 1));
        EsquecerRunInterrompido(inst);
        const size_t antes = Documentos(inst).size();
        Integrador integrador(inst.pasta(), {"TALU"});
        // Killed somewhere in its walk: once it has written a document.
        confiabilidade::Esperar([&] { return Documentos(inst).size() > antes || !integrador.rodando(); }, 120s, 2ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(atraso(aleatorio)));
        integrador.sinal(SIGKILL);
        integrador.terminar(30000);
        ASSERT_FALSE(integrador.rodando());
        // A transmitter it had started finishes its delivery before the folders are read.
        ASSERT_TRUE(confiabilidade::Esperar([&] { return !ProcessoNaPasta(inst.pasta() / "Veltrax"); }, 60s, 10ms));

        const EstadoFila fila = LerFila(inst);
        const auto documentos = Documentos(inst);
        int marcadas = 0;
        for (const auto& [codigo, e] : fila) marcadas += e.enviado == "T";
        RecordProperty("marcadasRodada" + std::to_string(rodada + 1), marcadas);
        EXPECT_TRUE(MarcadasSemDocumento(fila, documentos).empty());
        std::vector<std::string> outros, semMarca;
        for (const auto& [codigo, e] : fila) {
            if (e.enviado != "T" && e.enviado != "F") outros.push_back(e.arquivo(codigo) + " " + e.enviado);
            if (e.enviado == "F" && documentos.count(e.arquivo(codigo))) semMarca.push_back(e.arquivo(codigo));
        }
        EXPECT_TRUE(outros.empty()) << outros.front();
        // At most the entry in hand has its document without its mark.
        EXPECT_LE(semMarca.size(), 1u);
        EXPECT_EQ(DocumentosIncompletos(inst.pastaFila()), std::vector<std::string>{});
        EXPECT_EQ(DocumentosIncompletos(inst.pastaEntregues()), std::vector<std::string>{});
    }
    EsquecerRunInterrompido(inst);
    auto final = testsupport::ExecutarIntegrador(inst.pasta(), {"TALU"}, 300000);
    EXPECT_EQ(final.codigoSaida, 0) << final.saida;
    VerificarFilaCompleta(inst);
    EXPECT_EQ(DocumentosIncompletos(inst.pastaEntregues()), std::vector<std::string>{});
}

// One line of an strace of the run, reduced to what the ordering needs.
struct Evento {
    enum Tipo { Abrir, SincronizarDados, Nomear, SincronizarPasta, Confirmar } tipo;
    // The descriptor (SincronizarDados), "<descriptor> <document>" (Nomear),
    // or the database whose transaction state page is written (Confirmar).
    std::string arquivo;
};

// The lines of an strace -f output, one per system call, in the order the
// calls ended; a call another thread interrupted ("<unfinished ...>" then
// "<... x resumed>", strace writing the thread id with one or more blanks
// after it) is joined into one line at the place where it ended,
// except a write, which is placed where it began (its data are shown there).
std::vector<std::string> LinhasDoRastro(const fs::path& rastro) {
    static const std::regex inicio(R"re(^(\d+) +(.*) <unfinished \.\.\.>$)re");
    static const std::regex retomada(R"re(^(\d+) +<\.\.\. \w+ resumed>(.*)$)re");
    std::map<std::string, std::string> pendentes;  // by thread
    std::vector<std::string> r;
    std::ifstream in(rastro);
    for (std::string linha; std::getline(in, linha);) {
        std::smatch m;
        if (std::regex_match(linha, m, inicio)) {
            if (m[2].str().starts_with("pwrite64("))
                r.push_back(m[1].str() + " " + m[2].str() + " = 8192");
            else
                pendentes[m[1]] = m[2];
        } else if (std::regex_match(linha, m, retomada)) {
            auto p = pendentes.find(m[1]);
            if (p == pendentes.end()) continue;
            r.push_back(m[1].str() + " " + p->second + m[2].str());
            pendentes.erase(p);
        } else {
            r.push_back(linha);
        }
    }
    return r;
}

std::vector<Evento> LerRastro(const fs::path& rastro, const std::string& pastaFila, const std::set<std::string>& bancos) {
    // strace -y shows a descriptor with its path ("7</a/b>"), an unnamed file
    // as "7</a/#123>(deleted)"; the result of a resumed call is padded with
    // blanks. A commit writes the transaction state page
    // of the database (page type 3) last.
    static const std::regex dados(R"re(fdatasync\((\d+)<([^>]*)>.*\) += 0$)re");
    static const std::regex nomear(R"re(linkat\(AT_FDCWD[^,]*, "/proc/self/fd/(\d+)", \d+<([^>]*)>, "([^"]+)".*\) += 0$)re");
    static const std::regex pasta(R"re(fsync\(\d+<([^>]*)>\) += 0$)re");
    static const std::regex abrir(R"re(openat\(\d+<([^>]*)>, "\.", [^)]*O_TMPFILE)re");
    static const std::regex confirmar(R"re(pwrite64\(\d+<([^>]*)>, "\\3\\0\\0\\0)re");
    std::vector<Evento> r;
    for (const std::string& linha : LinhasDoRastro(rastro)) {
        std::smatch m;
        if (std::regex_search(linha, m, dados) && m[2].str().starts_with(pastaFila))
            r.push_back({Evento::SincronizarDados, m[1]});
        else if (std::regex_search(linha, m, nomear) && m[2].str() == pastaFila)
            r.push_back({Evento::Nomear, m[1].str() + " " + m[3].str()});
        else if (std::regex_search(linha, m, pasta) && m[1].str() == pastaFila)
            r.push_back({Evento::SincronizarPasta, ""});
        else if (std::regex_search(linha, m, abrir) && m[1].str() == pastaFila)
            r.push_back({Evento::Abrir, ""});
        else if (std::regex_search(linha, m, confirmar) && bancos.count(m[1].str()))
            r.push_back({Evento::Confirmar, m[1]});
    }
    return r;
}

TEST(Encerramento, EachDocumentReachesTheDiskBeforeTheCommitOfItsMark) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    InstalacaoTeste inst(40, FbMode::Embedded);
    fs::create_directories(inst.pastaFila());
    const fs::path rastro = inst.pasta() / "rastro.txt";
    const std::string comando = "cd '" + inst.pasta().string() +
                                "' && strace -f -y -qq -o '" + rastro.string() +
                                "' -e trace=openat,fdatasync,fsync,linkat,pwrite64 ./VELTRAX_Integrador TALU >/dev/null 2>&1";
    ASSERT_EQ(std::system(comando.c_str()), 0);
    const std::string pastaFila = fs::canonical(inst.pastaFila()).string();
    const std::string bancoDados = fs::canonical(inst.bancos().nomeDados).string();
    const std::string bancoAnexos = fs::canonical(inst.bancos().nomeAnexos).string();
    const auto eventos = LerRastro(rastro, pastaFila, {bancoDados, bancoAnexos});

    // Each queue's marks are committed one per entry, in the order of its
    // documents (every entry of this installation that is taken gets one).
    // The k-th document of a queue is marked by the k-th commit of its
    // database counted from the moment the first of that queue's documents
    // is opened; its data sync, its name and the folder's sync come before
    // that commit.
    struct Documento {
        size_t aberto, sincronizado, nomeado, pastaSincronizada;
        std::string nome;
    };
    std::map<std::string, std::vector<Documento>> porBanco;
    for (size_t i = 0; i < eventos.size(); ++i) {
        if (eventos[i].tipo != Evento::Nomear) continue;
        const std::string descritor = eventos[i].arquivo.substr(0, eventos[i].arquivo.find(' '));
        const std::string nome = eventos[i].arquivo.substr(descritor.size() + 1);
        SCOPED_TRACE(nome);
        size_t sincronizado = eventos.size();
        for (size_t j = i; j-- > 0 && eventos[j].tipo != Evento::Nomear;)
            if (eventos[j].tipo == Evento::SincronizarDados && eventos[j].arquivo == descritor) sincronizado = j;
        EXPECT_LT(sincronizado, i) << "named before its data reached the disk";
        size_t pasta = i + 1;
        while (pasta < eventos.size() && eventos[pasta].tipo != Evento::SincronizarPasta) ++pasta;
        ASSERT_LT(pasta, eventos.size()) << "the folder was not synchronised after the name";
        const std::string& banco = nome.starts_with("DOCUMENTOS_ANEXOS_") ? bancoAnexos : bancoDados;
        size_t aberto = std::min(sincronizado, i);
        while (aberto > 0 && eventos[aberto].tipo != Evento::Abrir) --aberto;
        porBanco[banco].push_back({aberto, std::min(sincronizado, i), i, pasta, nome});
    }
    int documentos = 0;
    for (const auto& [banco, lista] : porBanco) {
        std::vector<size_t> commits;
        for (size_t i = lista.front().aberto; i < eventos.size(); ++i)
            if (eventos[i].tipo == Evento::Confirmar && eventos[i].arquivo == banco) commits.push_back(i);
        for (size_t k = 0; k < lista.size(); ++k, ++documentos) {
            SCOPED_TRACE(lista[k].nome);
            ASSERT_LT(k, commits.size()) << "no commit after the document";
            EXPECT_LT(lista[k].pastaSincronizada, commits[k]) << "its mark was committed before the folder reached the disk";
        }
    }
    EXPECT_EQ(porBanco.size(), 2u);
    EXPECT_GT(documentos, 0);
    EXPECT_EQ(documentos, static_cast<int>(confiabilidade::Arquivos(inst.pastaEntregues()).size()));
    VerificarFilaCompleta(inst);
}

}  // namespace
