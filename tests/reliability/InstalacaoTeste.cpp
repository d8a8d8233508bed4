/*
 * Builds a throwaway host installation for the reliability tests and gives them readers of its
 * queue, bookkeeping rows and folders, plus probes of the Firebird server. The constructor creates
 * the databases under a temporary folder, points the program folder's ini at the data database,
 * and installs the local transmitter and the executable there. The queue and bookkeeping readers
 * query VELTRAX_FILA and VELTRAX_SINCRONIZACAO through a connection the caller opened with
 * abrirDados. ProcessoServidor maps the listening sockets in /proc/net/tcp to the process that
 * holds them, and ServidorDisponivel polls the port and a fresh attachment until both answer.
 */
#include "reliability/InstalacaoTeste.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "app/ConexaoBancos.h"
#include "db/Connection.h"
#include "support/BancosTeste.h"
#include "support/Esperar.h"
#include "db/Statement.h"
#include "hostdb/PastaPrograma.h"
#include "support/ProgramaAlvo.h"
#include "support/TestDatabase.h"

namespace confiabilidade {

// For example, tabela "clientes", chave "1;7" and codigo 42 give "clientes_1;7_42.json".
std::string EntradaFila::arquivo(std::int32_t codigo) const { return tabela + "_" + chave + "_" + std::to_string(codigo) + ".json"; }

// The program folder and the database folder are siblings under one temporary folder, "programa"
// and "bancos".
InstalacaoTeste::InstalacaoTeste(long long tamanho, testsupport::FbMode modo) : dir_("veltrax-confiabilidade") {
    pasta_ = dir_.path() / "programa";
    std::filesystem::create_directories(pasta_);
    // The server runs as its own user: it creates the databases in a folder
    // everyone may write.
    auto pastaBancos = dir_.path() / "bancos";
    std::filesystem::create_directories(pastaBancos);
    std::filesystem::permissions(pastaBancos, std::filesystem::perms::all);
    hostdb::OpcoesBancosHost opcoes;
    opcoes.tamanho = tamanho;
    // A host is set only when the mode, as ModoDoAlvo resolves it, is Server; otherwise the
    // databases stay plain files for the embedded engine.
    if (testsupport::ModoDoAlvo(modo) == testsupport::FbMode::Server) opcoes.servidor = testsupport::testServer().value_or("localhost");
    opcoes.gravacaoForcada = false;
    bancos_ = hostdb::CriarBancosHost(pastaBancos, opcoes);
    testsupport::AnexosJaNoArmazenamento(bancos_);  // no upload, no network
    hostdb::EscreverTaluIni(pasta_, bancos_.nomeDados);
    testsupport::InstalarTransmissorLocal(pasta_);
    testsupport::InstalarExecutavel(pasta_);
}

app::Ambiente InstalacaoTeste::ambiente(testsupport::DialogosGravados& dialogos) const {
    app::Ambiente a;
    // The folder is given with a trailing slash.
    a.pastaPrograma = pasta_.string() + "/";
    a.caminhoExecutavel = (pasta_ / "VELTRAX_Integrador").string();
    a.idProcesso = static_cast<long>(::getpid());
    a.informacaoSistema = [] { return platform::InformacaoSistema{"Debian GNU/Linux 12 (bookworm)", "12"}; };
    // Ending the process is turned into a thrown ProcessoEncerrado carrying the exit code, so a
    // path that would exit unwinds into the test instead of ending it.
    a.encerrarProcesso = [](int codigo) { throw testsupport::ProcessoEncerrado{codigo}; };
    a.dialogos = &dialogos;
    return a;
}

void InstalacaoTeste::abrirDados(db::Connection& c) const { c.open(bancos_.nomeDados, app::ParametrosConexaoHost()); }

// Any table whose name contains "_IMAGENS" counts as waiting for its upload.
bool AguardaUpload(const EntradaFila& e) { return e.tabela.find("_IMAGENS") != std::string::npos; }

std::string LogsDeExecucao(const InstalacaoTeste& inst) {
    std::string texto;
    // Arquivos returns a sorted set, so the logs are joined in file-name order; a missing logs
    // folder gives an empty string.
    for (const auto& f : Arquivos(inst.pasta() / "Veltrax" / "logs"))
        texto += testsupport::readFile(inst.pasta() / "Veltrax" / "logs" / f);
    return texto;
}

EstadoFila LerFila(db::Connection& dados) {
    db::Statement q(dados, "SELECT CODIGO, TABELA, CHAVE, ENVIADO FROM VELTRAX_FILA");
    q.open();
    EstadoFila r;
    while (q.fetch())
        r[static_cast<std::int32_t>(q.field(0u).asInt64())] = {q.field(1u).asText(), q.field(2u).asText(),
                                                                q.field(3u).asText()};
    return r;
}

std::int64_t Marcadas(db::Connection& dados) {
    db::Statement q(dados, "SELECT COUNT(*) FROM VELTRAX_FILA WHERE ENVIADO = 'T'");
    q.open();
    // COUNT(*) always yields one row, so the fetch result is not checked.
    q.fetch();
    return q.field(0u).asInt64();
}

std::vector<std::string> VersoesControle(db::Connection& dados) {
    db::Statement q(dados, "SELECT VERSAO FROM VELTRAX_SINCRONIZACAO ORDER BY CODIGO");
    q.open();
    std::vector<std::string> r;
    while (q.fetch()) r.push_back(q.field(0u).asText());
    return r;
}

std::int64_t RegistrosUltimaLinha(db::Connection& dados) {
    db::Statement q(dados, "SELECT FIRST 1 REGISTROS FROM VELTRAX_SINCRONIZACAO ORDER BY CODIGO DESC");
    q.open();
    // A table with no rows gives -2.
    return q.fetch() ? q.field(0u).asInt64() : -2;
}

std::set<std::string> Arquivos(const std::filesystem::path& pasta) {
    std::set<std::string> r;
    std::error_code ec;
    // The error code absorbs a missing or unreadable folder, and the loop then sees no entries.
    for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) r.insert(e.path().filename().string());
    return r;
}

bool Esperar(const std::function<bool()>& condicao, std::chrono::milliseconds limite,
             std::chrono::milliseconds intervalo) {
    return testsupport::Dentro(limite, condicao, intervalo);
}

int PortaServidor() {
    const std::string servidor = testsupport::testServer().value_or("localhost");
    const auto barra = servidor.find('/');
    // "localhost/3052" gives 3052; a name without a slash gives Firebird's 3050. A non-numeric
    // port after the slash makes stoi throw.
    return barra == std::string::npos ? 3050 : std::stoi(servidor.substr(barra + 1));
}

namespace {

// Inodes of the sockets listening on the server's port.
std::set<std::string> socketsEscutando() {
    std::set<std::string> r;
    for (const char* tabela : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(tabela);
        std::string linha;
        std::getline(in, linha);  // header
        while (std::getline(in, linha)) {
            std::istringstream s(linha);
            std::string sl, local, remoto, estado, filas, timer, retrans, uid, timeout, inode;
            // The local address is hex "IP:PORT", and the inode is the tenth field of each row.
            s >> sl >> local >> remoto >> estado >> filas >> timer >> retrans >> uid >> timeout >> inode;
            auto doisPontos = local.rfind(':');
            if (doisPontos == std::string::npos || estado != "0A") continue;
            // State 0A is LISTEN. For example, local "00000000:0BEA" parses to port 0x0BEA, which
            // is 3050, so that row's inode is kept.
            if (std::stoi(local.substr(doisPontos + 1), nullptr, 16) == PortaServidor()) r.insert(inode);
        }
    }
    return r;
}

std::string primeiraLinha(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo);
    std::string linha;
    std::getline(in, linha);
    return linha;
}

long processoPai(long id) {
    // /proc/<id>/stat: "id (comm) state ppid ..."; comm may hold blanks.
    std::string stat = primeiraLinha("/proc/" + std::to_string(id) + "/stat");
    // The last ')' is searched for because comm may itself contain ')'; the text after it begins
    // with the state, then the parent id.
    auto fim = stat.rfind(')');
    if (fim == std::string::npos) return 0;
    std::istringstream s(stat.substr(fim + 1));
    std::string estado;
    long pai = 0;
    s >> estado >> pai;
    return pai;
}

}  // namespace

long ProcessoServidor(bool* supervisionado) {
    if (supervisionado) *supervisionado = false;
    const auto inodes = socketsEscutando();
    if (inodes.empty()) return 0;
    std::error_code ec;
    for (const auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string nome = proc.path().filename().string();
        // Only numeric entries of /proc are processes.
        if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ecFd;
        for (const auto& fd : std::filesystem::directory_iterator(proc.path() / "fd", ecFd)) {
            std::error_code ecLink;
            auto alvo = std::filesystem::read_symlink(fd.path(), ecLink).string();
            if (ecLink || alvo.rfind("socket:[", 0) != 0) continue;
            // A link such as "socket:[12345]" has its 8-character prefix and closing bracket
            // stripped, leaving "12345" to match against the inodes.
            if (!inodes.count(alvo.substr(8, alvo.size() - 9))) continue;
            long id = std::stol(nome);
            if (supervisionado)
                *supervisionado = primeiraLinha("/proc/" + std::to_string(processoPai(id)) + "/comm") == "fbguard";
            // The first process found holding any listening socket is returned.
            return id;
        }
    }
    return 0;
}

namespace {

// The server listens where "localhost" resolves: 127.0.0.1, ::1 or both.
bool portaAceita() {
    addrinfo dica{};
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* enderecos = nullptr;
    if (::getaddrinfo("localhost", std::to_string(PortaServidor()).c_str(), &dica, &enderecos) != 0) return false;
    bool ok = false;
    // The addresses are tried in turn until one connects.
    for (addrinfo* a = enderecos; a && !ok; a = a->ai_next) {
        int s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s < 0) continue;
        ok = ::connect(s, a->ai_addr, a->ai_addrlen) == 0;
        ::close(s);
    }
    ::freeaddrinfo(enderecos);
    return ok;
}

// Any exception while opening or querying counts as no answer.
bool bancoResponde(const std::string& nomeBanco) {
    try {
        db::Connection c;
        c.open(nomeBanco, app::ParametrosConexaoHost());
        db::Statement q(c, "SELECT 1 FROM RDB$DATABASE");
        q.open();
        return q.fetch();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool ServidorDisponivel(const std::string& nomeBanco, std::chrono::milliseconds limite) {
    // The port is checked before an attachment is tried, and both are retried every 200 ms until
    // `limite`.
    return Esperar([&] { return portaAceita() && bancoResponde(nomeBanco); }, limite,
                   std::chrono::milliseconds(200));
}

}  // namespace confiabilidade
