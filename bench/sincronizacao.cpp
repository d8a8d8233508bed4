// A complete synchronisation of a stand-in (both queues, attachments already
// in object storage) by the integrator itself, side by side with a "floor":
// a program doing only the work no implementation can avoid for the same
// entries: the same record and related-row queries, a document file of the
// same size as the integrator's written and made durable the same way (data
// and folder on disk before the mark), one update and one commit-retaining
// per entry; no JSON. A second floor without the files shows what durable
// documents cost. Alternating rounds on fresh copies of the same databases;
// medians reported. The documents' sizes come from one warm-up run of the
// integrator. With --servidor, every program reaches the copies through that
// Firebird server (e.g. localhost) instead of the embedded engine. Also
// measured: one synchronous 8 KiB write on the disk of the copies, the
// least a commit with forced writes costs.
//
// --integrador runs another build of the integrator (e.g. an earlier one)
// in place of the one built beside this benchmark; --comparar runs another
// build as a fourth side of every round. With --perfilador, the integrator's runs are started through that command
// (e.g. "valgrind --tool=callgrind"); their times are then the profiler's.
//
//   bench_sincronizacao [--tamanho N] [--rodadas R] [--servidor HOST] [--integrador PATH]
//                       [--comparar PATH] [--perfilador CMD]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ConexaoBancos.h"
#include "db/Statement.h"
#include "db/StatementCache.h"
#include "export/ChaveRegistro.h"
#include "export/ComporDocumento.h"
#include "export/ComporLista.h"
#include "export/JvSQL.h"
#include "hostdb/BancosHost.h"
#include "hostdb/PastaPrograma.h"
#include "platform/ArquivoInteiro.h"

namespace fs = std::filesystem;

namespace {

using Relogio = std::chrono::steady_clock;

// Runs a query to its end without turning rows into anything.
int ler(db::Statement& q) {
    q.open();
    int n = 0;
    while (q.fetch()) ++n;
    q.close();
    return n;
}

void lista(db::StatementCache& cache, db::Connection& banco, const std::string& tabela,
           const std::vector<std::string>& colunas, const exportacao::ValoresChave& valores) {
    if (valores.size() < colunas.size()) return;
    std::string primeira = "SELECT T.* FROM " + tabela + " T\r\n", extra, ordem;
    if (tabela == "CLIENTES_CONTAS") primeira = exportacao::TextoModelo("CliContas"), extra = " AND T.ATIVO = 'T' ", ordem = " ORDER BY T.PADRAO DESC, T.CODIGO ";
    if (tabela == "CLIENTES_PERFIL") primeira = exportacao::TextoModelo("CliPerfil"), extra = " AND P.ATIVA = 'T' ", ordem = " ORDER BY P.NUM_ORDEM ";
    if (tabela == "TELEFONES" || tabela == "EMAILS" || tabela == "ENDERECOS") extra = " AND T.CODCON IS NULL ";
    std::string cond;
    for (size_t i = 0; i < colunas.size(); ++i) {
        if (i) cond += " AND";
        cond += " T." + colunas[i] + " = :K" + std::to_string(i);
    }
    db::Statement& q = cache.get(banco, primeira + "WHERE " + cond + " " + extra + ordem);
    for (size_t i = 0; i < colunas.size(); ++i) {
        std::string nome = "K";
        nome += std::to_string(i);
        q.set(nome, valores[i]);
    }
    ler(q);
}

void documento(db::StatementCache& cache, db::Connection& banco, const exportacao::ValoresChave& v) {
    std::int64_t codfil = exportacao::ValorInteiro(v.at(0)), nosnum = exportacao::ValorInteiro(v.at(1));
    auto comDoc = [&](const std::string& sql) -> db::Statement& {
        db::Statement& q = cache.get(banco, sql);
        if (q.hasParameter("CODFIL")) q.set("CODFIL", codfil);
        if (q.hasParameter("NOSNUM")) q.set("NOSNUM", nosnum);
        return q;
    };
    db::Statement& c = comDoc(exportacao::TextoModelo("DocComplemento"));
    c.open();
    if (!c.fetch()) return;
    std::string tipdoc = c.field("TIPDOC").asText(), tabela = c.field("TABELA_ITENS").asText();
    db::DateTime fimvig = c.field("FIMVIG").asDateTime();
    std::int64_t codcli = c.field("CODCLI").asInt64();
    c.close();
    db::Statement& cli = comDoc(exportacao::TextoModelo("DocCliente"));
    cli.set("CODCLI", codcli);
    ler(cli);
    lista(cache, banco, "PARCELAS", {"CODFIL", "NOSNUM"}, v);
    ler(comDoc(exportacao::TextoModelo("DocProdutores")));
    int endossos = ler(comDoc(exportacao::TextoModelo("DocEndossos")));
    if (tabela.empty()) return;
    auto modelo = exportacao::BuscarModelo(tabela);
    std::string sqlItens = exportacao::TextoModelo("DocItens");
    sqlItens.replace(sqlItens.find("#TABELA#"), 8, tabela);
    db::Statement& itens = comDoc(modelo ? exportacao::TextoModelo(tabela) : sqlItens);
    itens.open();
    std::vector<std::int64_t> numeros;
    while (itens.fetch()) numeros.push_back(itens.field("ITEM").asInt64());
    itens.close();
    for (auto item : numeros) {
        db::Statement& g = comDoc(exportacao::TextoModelo("DocItensGarantias"));
        g.set("ITEM", item);
        ler(g);
    }
    if (tipdoc == "A" && endossos > 0) {
        db::Statement& proc = comDoc(exportacao::TextoModelo("DocConsultaItensAtualizados"));
        proc.set("FIMVIG", fimvig);
        ler(proc);
    }
}

// Size of each document of a run, by file name.
using Tamanhos = std::map<std::string, size_t>;

// The unavoidable part of a document: a file of its size, durable before the mark.
void gravarDocumento(const fs::path& pastaFila, const Tamanhos& tamanhos, const std::string& nome, int& escritos) {
    auto t = tamanhos.find(nome);
    if (t == tamanhos.end()) return;
    const std::string conteudo(t->second, 'x');
    if (platform::gravarArquivoInteiro(pastaFila.string(), nome, conteudo, platform::Durabilidade::NoDisco) != 0)
        std::fprintf(stderr, "floor: cannot write %s\n", nome.c_str());
    if (++escritos % 1000 == 0)  // the transmitter empties the folder every 1000 entries
        for (const auto& e : fs::directory_iterator(pastaFila)) fs::remove(e.path());
}

// The floor over one queue.
void piso(db::StatementCache& cache, db::Connection& banco, db::Connection& fila, const char* filtro,
          const fs::path& pastaFila, const Tamanhos& tamanhos, int& escritos, int& falhas) {
    db::Statement cursor(fila, std::string("SELECT CODIGO, TABELA, CHAVE, OPERACAO FROM VELTRAX_FILA WHERE ") + filtro +
                                   " ORDER BY CODIGO");
    cursor.open();
    while (cursor.fetch()) {
        std::string tabela = cursor.field(1u).asText(), chave = cursor.field(2u).asText();
        auto valores = exportacao::DividirChave(chave);
        if (cursor.field(3u).asText() != "D") {
            try {
                db::Statement& cat = cache.get(banco, exportacao::SqlCamposChave());
                auto colunas = exportacao::ObterCamposChave(cat, tabela);
                std::string cond;
                for (size_t i = 0; i < colunas.size(); ++i) {
                    if (i) cond += "\r AND";
                    cond += " T." + colunas[i] + " = :CHAVE_" + std::to_string(i + 1);
                }
                auto modelo = exportacao::BuscarModelo(tabela);
                db::Statement& reg = cache.get(fila, (modelo ? exportacao::TextoModelo(tabela) + "\r\n" : "SELECT T.* FROM " + tabela + " T\r\n") + "WHERE " + cond + "\r\n");
                for (size_t i = 0; i < colunas.size(); ++i) reg.set("CHAVE_" + std::to_string(i + 1), valores.at(i));
                ler(reg);
                if (tabela == "DOCUMENTOS") documento(cache, banco, valores);
                if (tabela == "CLIENTES")
                    for (const char* t : {"TELEFONES", "EMAILS", "ENDERECOS", "CONTATOS", "CLIENTES_CONTAS", "CLIENTES_PERFIL", "CLIENTES_PRODUTORES"})
                        lista(cache, banco, t, {"CODFIL", "CODCLI"}, valores);
                if (tabela == "PRODUTORES") lista(cache, banco, "COM_IND", {"CODFIL", "CODAGES", "CODPROS"}, valores);
                if (tabela == "PERGUNTAS_PERFIL_ITEM") lista(cache, banco, "PERGUNTAS_PERFIL_ITEM_SEG", {"CODPERG"}, valores);
            } catch (const std::exception& e) {
                // Entries whose row is gone fail in the integrator too; say how many.
                if (++falhas <= 3) std::fprintf(stderr, "floor: %s %s: %s\n", tabela.c_str(), chave.c_str(), e.what());
            }
        }
        gravarDocumento(pastaFila, tamanhos,
                        tabela + "_" + chave + "_" + std::to_string(cursor.field(0u).asInt64()) + ".json", escritos);
        db::Statement& upd = cache.get(fila, "UPDATE VELTRAX_FILA SET ENVIADO = 'T', DATAHORA_ENVIO = CURRENT_TIMESTAMP WHERE CODIGO = :C");
        upd.set("C", cursor.field(0u).asInt64());
        upd.execute();
        fila.commitRetaining();
    }
}

Tamanhos lerTamanhos(const fs::path& arquivo) {
    Tamanhos t;
    std::ifstream in(arquivo);
    std::string nome;
    size_t tamanho = 0;
    while (in >> nome >> tamanho) t[nome] = tamanho;
    return t;
}

int executarPiso(const fs::path& pasta, const std::string& servidor, const fs::path& arquivoTamanhos,
                 const fs::path& pastaFila) {
    auto b = hostdb::NomesBancosHost(pasta, servidor);
    const Tamanhos tamanhos = lerTamanhos(arquivoTamanhos);
    fs::create_directories(pastaFila);
    db::Connection dados, anexos;
    dados.open(b.nomeDados, app::ParametrosConexaoHost());
    anexos.open(b.nomeAnexos, app::ParametrosConexaoHost());
    db::StatementCache cache;
    int escritos = 0, falhas = 0;
    piso(cache, dados, dados, "ENVIADO = 'F'", pastaFila, tamanhos, escritos, falhas);
    piso(cache, dados, anexos, "ENVIADO IN ('F','0','1','2','3','4','5')", pastaFila, tamanhos, escritos, falhas);
    if (falhas > 0) std::fprintf(stderr, "floor: %d entries failed\n", falhas);
    cache.clear();
    return 0;
}

struct Medida {
    double segundos;
    long picoKb;
    double cpu;  // user + system seconds of the program (and its children)
};

// Runs a program to its end; wall time and its peak resident memory.
Medida medir(const std::vector<std::string>& args, const fs::path& dir) {
    auto inicio = Relogio::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage uso{};
    wait4(pid, &status, 0, &uso);
    // A program that failed half-way would look fast: say so.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("WARNING: %s ended abnormally (status %d): its time is not comparable\n", args.front().c_str(),
                    status);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {std::chrono::duration<double>(Relogio::now() - inicio).count(), uso.ru_maxrss,
            s(uso.ru_utime) + s(uso.ru_stime)};
}

// Median time of a synchronous 8 KiB write (pwrite then fdatasync) in `pasta`, in ms.
double escritaSincrona(const fs::path& pasta) {
    const fs::path arquivo = pasta / "escrita-sincrona.bin";
    const int fd = open(arquivo.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    const std::string bloco(8192, 'x');
    std::vector<double> tempos;
    for (int i = 0; i < 200; ++i) {
        auto inicio = Relogio::now();
        if (pwrite(fd, bloco.data(), bloco.size(), static_cast<off_t>(i % 16) * 8192) < 0 || fdatasync(fd) != 0) break;
        tempos.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
    }
    close(fd);
    fs::remove(arquivo);
    std::sort(tempos.begin(), tempos.end());
    return tempos.empty() ? 0 : tempos[tempos.size() / 2];
}

// The path of a program named without one, looked up in PATH.
std::string caminhoPrograma(const std::string& nome) {
    if (nome.find('/') != std::string::npos) return nome;
    std::istringstream caminho(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string pasta; std::getline(caminho, pasta, ':');)
        if (access((fs::path(pasta) / nome).c_str(), X_OK) == 0) return (fs::path(pasta) / nome).string();
    return nome;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The update bucket the integrator asks at every start, on loopback: every
// request gets a versions file offering nothing newer. Runs until the
// benchmark ends.
std::string BucketSemAtualizacao() {
    const int escuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (bind(escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 || listen(escuta, 16) != 0 ||
        getsockname(escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        std::perror("update bucket on loopback");
        std::exit(1);
    }
    std::thread([escuta] {
        const std::string corpo = "\r\n\r\n\r\nversao=2.00\r\nminima=0\r\n\r\n";
        const std::string resposta = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(corpo.size()) +
                                     "\r\nConnection: close\r\n\r\n" + corpo;
        for (;;) {
            const int c = accept4(escuta, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            char b[4096];
            std::string pedido;
            for (ssize_t n; pedido.find("\r\n\r\n") == std::string::npos && (n = recv(c, b, sizeof b, 0)) > 0;)
                pedido.append(b, static_cast<size_t>(n));
            (void)!send(c, resposta.data(), resposta.size(), MSG_NOSIGNAL);
            close(c);
        }
    }).detach();
    return "http://127.0.0.1:" + std::to_string(ntohs(endereco.sin_port));
}

// A fresh copy of the model's databases in pasta/banco, which a server
// running as its own user can reach.
hostdb::BancosHost copiarModelo(const fs::path& modelo, const fs::path& pasta, const std::string& servidor) {
    fs::create_directories(pasta / "banco");
    for (const fs::path& p : {pasta, pasta / "banco"})
        fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    return hostdb::CopiarBancosHost(hostdb::NomesBancosHost(modelo, ""), pasta / "banco", servidor);
}

// A program folder for the integrator over a fresh copy of the model's
// databases, with a transmitter that runs `transmissor` in Veltrax/.
fs::path prepararIntegrador(const fs::path& modelo, const fs::path& pasta, const fs::path& integrador,
                            const std::string& transmissor, const std::string& servidor) {
    fs::remove_all(pasta);
    auto copia = copiarModelo(modelo, pasta, servidor);
    fs::path prog = pasta / "programa";
    hostdb::PrepararPastaPrograma(prog, integrador, copia.nomeDados);
    fs::create_directories(prog / "Veltrax");
    std::ofstream(prog / "Veltrax" / "sendQueue") << "#!/bin/sh\n" << transmissor << "\n";
    fs::permissions(prog / "Veltrax" / "sendQueue", fs::perms::owner_all);
    return prog;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--piso") return executarPiso(argv[2], argv[3], argv[4], argv[5]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round as it ends, also into a file
    long long tamanho = 10000;
    int rodadas = 3;
    std::string servidor;
    std::vector<std::string> perfilador;
    fs::path outroIntegrador, comparado;
    for (int i = 1; i < argc; i += 2) {
        const std::string o = argv[i];
        const bool ajuda = o == "--help" || o == "-h";
        if (ajuda || i + 1 >= argc || (o != "--tamanho" && o != "--rodadas" && o != "--servidor" && o != "--perfilador" &&
                                           o != "--integrador" && o != "--comparar")) {
            std::fprintf(ajuda ? stdout : stderr,
                         "usage: bench_sincronizacao [--tamanho N] [--rodadas R] [--servidor HOST] "
                         "[--integrador PATH] [--comparar PATH] [--perfilador CMD]\n");
            return ajuda ? 0 : 2;
        }
        if (o == "--tamanho") tamanho = std::atoll(argv[i + 1]);
        else if (o == "--rodadas") rodadas = std::max(1, std::atoi(argv[i + 1]));
        else if (o == "--servidor") servidor = argv[i + 1];
        else if (o == "--integrador") outroIntegrador = fs::absolute(argv[i + 1]);
        else if (o == "--comparar") comparado = fs::absolute(argv[i + 1]);
        else {
            std::istringstream palavras(argv[i + 1]);
            for (std::string p; palavras >> p;) perfilador.push_back(p);
        }
    }
    const fs::path base = fs::temp_directory_path() / ("veltrax-bench-sinc-" + std::to_string(tamanho));
    const fs::path modelo = base / "modelo";
    if (!fs::exists(modelo / "dados.fdb")) {
        std::printf("creating the stand-in with %lld entries ...\n", tamanho);
        hostdb::OpcoesBancosHost op;
        op.tamanho = tamanho;
        hostdb::CriarBancosHost(modelo, op);
        db::Connection d;
        d.open(hostdb::NomesBancosHost(modelo, "").nomeDados, app::ParametrosConexaoHost());
        d.executeImmediate("UPDATE CORRETORA SET ANEXOS_S3 = 'T' WHERE CHAVE = 1");
        d.commit();
    }
    setenv("VELTRAX_ATUALIZACAO_URL", BucketSemAtualizacao().c_str(), 1);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path integrador = outroIntegrador.empty() ? fs::path(VELTRAX_INTEGRADOR_EXE) : outroIntegrador;
    const fs::path tamanhos = base / "tamanhos.txt";
    if (!fs::exists(tamanhos)) {
        std::printf("warm-up run of the integrator for the documents' sizes ...\n");
        fs::path prog = prepararIntegrador(modelo, base / ("aquecimento-" + std::to_string(getpid())), integrador,
                                           "mkdir -p entregues && mv fila/*.json entregues/ 2>/dev/null; exit 0", "");
        medir({(prog / "VELTRAX_Integrador").string(), "TALU"}, prog);
        std::ofstream out(tamanhos);
        for (const auto& e : fs::directory_iterator(prog / "Veltrax" / "entregues"))
            out << e.path().filename().string() << " " << fs::file_size(e.path()) << "\n";
        fs::remove_all(prog.parent_path());
    }
    // Side 0: the floor without files (the database work alone); side 1: the
    // floor; side 2: the integrator; side 3 (with --comparar): another build.
    const fs::path semDocumentos = base / "sem-documentos.txt";
    std::ofstream{semDocumentos};
    const char* nomes[] = {"floor, no files", "floor", "integrator", "other build"};
    const int lados = comparado.empty() ? 3 : 4;
    std::vector<double> tempos[4], cpu[4];
    long pico[4] = {0, 0, 0, 0};
    for (int r = 0; r < rodadas; ++r) {
        for (int lado = 0; lado < lados; ++lado) {
            // Private to this process: several benchmarks may run at once.
            fs::path pasta = base / ("rodada-" + std::to_string(getpid()));
            Medida m;
            if (lado < 2) {
                fs::remove_all(pasta);
                copiarModelo(modelo, pasta, servidor);
                m = medir({self, "--piso", (pasta / "banco").string(), servidor,
                           (lado == 0 ? semDocumentos : tamanhos).string(), (pasta / "fila").string()},
                          pasta);
            } else {
                // A transmitter that deletes what it is given.
                fs::path prog = prepararIntegrador(modelo, pasta, lado == 2 ? integrador : comparado,
                                                   "rm -f fila/*.json", servidor);
                std::vector<std::string> comando = perfilador;
                if (!comando.empty()) comando.front() = caminhoPrograma(comando.front());
                comando.push_back((prog / "VELTRAX_Integrador").string());
                comando.push_back("TALU");
                m = medir(comando, prog);
            }
            tempos[lado].push_back(m.segundos);
            cpu[lado].push_back(m.cpu);
            pico[lado] = std::max(pico[lado], m.picoKb);
            std::printf("round %d %-17s %.2f s, processor %.2f s, peak %.1f MB\n", r + 1,
                        (std::string(nomes[lado]) + ":").c_str(), m.segundos, m.cpu, m.picoKb / 1024.0);
        }
    }
    const long long entradas = tamanho + std::max(2LL, tamanho / 10);
    double semArquivos = mediana(tempos[0]), p = mediana(tempos[1]), i = mediana(tempos[2]);
    fs::remove_all(base / ("rodada-" + std::to_string(getpid())));
    std::printf("engine: %s; entries: %lld data + %lld attachments\n",
                servidor.empty() ? "embedded" : ("server " + servidor).c_str(), tamanho, std::max(2LL, tamanho / 10));
    std::printf("one synchronous 8 KiB write on this disk: %.3f ms (median of 200)\n", escritaSincrona(base));
    std::printf("median floor without files %.2f s, floor %.2f s (durable documents: %.3f ms per entry)\n", semArquivos,
                p, (p - semArquivos) * 1000.0 / entradas);
    std::printf("median integrator %.2f s (%.0f entries/s), ratio to the floor %.2f\n", i, entradas / i, i / p);
    std::printf("processor time per entry (median): floor without files %.3f ms, floor %.3f ms, integrator %.3f ms\n",
                mediana(cpu[0]) * 1000.0 / entradas, mediana(cpu[1]) * 1000.0 / entradas,
                mediana(cpu[2]) * 1000.0 / entradas);
    std::printf("peak memory: floor %.1f MB, integrator %.1f MB\n", pico[1] / 1024.0, pico[2] / 1024.0);
    if (lados == 4)
        std::printf("other build %s: median %.2f s, ratio to the floor %.2f, processor %.3f ms per entry, peak %.1f MB\n",
                    comparado.c_str(), mediana(tempos[3]), mediana(tempos[3]) / p, mediana(cpu[3]) * 1000.0 / entradas,
                    pico[3] / 1024.0);
    return 0;
}
