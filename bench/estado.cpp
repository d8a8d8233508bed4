// Times the status report on a large stand-in: "VELTRAX_Integrador --estado"
// (and "--estado --json") started as a process the way a person or a
// monitor starts it (engine start, both attachments, every query, the text
// written), and the gathering of the figures alone in this process. Two
// shapes of the queues:
//   as generated  every entry pending: the oldest is the first one;
//   after a run   all but the newest 1000 data entries (and all but the
//                 newest 100 attachment entries) sent: the walk along the
//                 primary key passes every sent entry before the first
//                 pending one, and the counts read the whole data queue.
// The engine's access plan of each query is printed. Medians of R rounds.
//
//   bench_estado [--tamanho N] [--pasta DIR] [--servidor HOST] [--rodadas R]
//
// Without --pasta it creates the stand-in (default 100000 entries, embedded
// engine) in a temporary folder named after N, or reuses one found there.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ConexaoBancos.h"
#include "app/PastasTrabalho.h"
#include "db/Statement.h"
#include "export/ProcessarFila.h"
#include "hostdb/BancosHost.h"
#include "hostdb/PastaPrograma.h"
#include "status/LerEstado.h"
#include "status/LerFila.h"
#include "status/LerPastaFila.h"
#include "status/LerUltimaExecucao.h"
#include "initialload/VerificarCargaInicial.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

struct Opcoes {
    long long tamanho = 100000;
    std::string pasta, servidor;
    int rodadas = 11;
};

// A mistaken command line gets the usage instead of a long run (--help: exit 0).
[[noreturn]] void uso(const char* motivo) {
    std::fprintf(motivo ? stderr : stdout, "%s%susage: bench_estado [--tamanho N] [--pasta DIR] [--servidor HOST] [--rodadas R]\n",
                 motivo ? motivo : "", motivo ? "\n" : "");
    std::exit(motivo ? 2 : 0);
}

Opcoes lerOpcoes(int argc, char** argv) {
    Opcoes o;
    for (int i = 1; i < argc; i += 2) {
        const std::string opcao = argv[i];
        if (opcao == "--help" || opcao == "-h") uso(nullptr);
        if (i + 1 >= argc) uso(("missing value of " + opcao).c_str());
        if (opcao == "--tamanho") o.tamanho = std::atoll(argv[i + 1]);
        else if (opcao == "--pasta") o.pasta = argv[i + 1];
        else if (opcao == "--servidor") o.servidor = argv[i + 1];
        else if (opcao == "--rodadas") o.rodadas = std::max(1, std::atoi(argv[i + 1]));
        else uso(("unknown option " + opcao).c_str());
    }
    if (o.pasta.empty())
        o.pasta = (fs::temp_directory_path() / ("veltrax-bench-estado-" + std::to_string(o.tamanho))).string();
    return o;
}

hostdb::BancosHost standIn(const Opcoes& o) {
    if (fs::exists(fs::path(o.pasta) / "dados.fdb")) return hostdb::NomesBancosHost(o.pasta, o.servidor);
    std::printf("creating the stand-in with %lld entries in %s ...\n", o.tamanho, o.pasta.c_str());
    const auto t0 = Relogio::now();
    hostdb::OpcoesBancosHost op;
    op.tamanho = o.tamanho;
    op.servidor = o.servidor;
    hostdb::BancosHost b = hostdb::CriarBancosHost(o.pasta, op);
    std::printf("  created in %.1f s\n", std::chrono::duration<double>(Relogio::now() - t0).count());
    return b;
}

void executar(db::Connection& c, const std::string& sql) {
    c.executeImmediate(sql);
    c.commit();
}

// Every entry pending, or all but the newest `pendentesDados` / `pendentesAnexos` sent.
void moldar(const hostdb::BancosHost& b, long long pendentesDados, long long pendentesAnexos) {
    db::Connection dados, anexos;
    dados.open(b.nomeDados, app::ParametrosConexaoHost());
    anexos.open(b.nomeAnexos, app::ParametrosConexaoHost());
    for (auto [c, manter] : {std::pair{&dados, pendentesDados}, std::pair{&anexos, pendentesAnexos}}) {
        executar(*c, "UPDATE VELTRAX_FILA SET ENVIADO = 'F', DATAHORA_ENVIO = NULL");
        if (manter >= 0)
            executar(*c, "UPDATE VELTRAX_FILA SET ENVIADO = 'T', DATAHORA_ENVIO = DATEADD(-2 HOUR TO CURRENT_TIMESTAMP) "
                         "WHERE CODIGO <= (SELECT MAX(CODIGO) FROM VELTRAX_FILA) - " + std::to_string(manter));
        // Read once: the old record versions are collected before the timing.
        db::Statement todas(*c, "SELECT COUNT(*) FROM VELTRAX_FILA");
        todas.open();
        todas.fetch();
    }
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds of one run of the program, its output thrown away.
double processo(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = Relogio::now();
    pid_t pid = 0;
    int estado = -1;
    if (posix_spawn(&pid, exe.c_str(), &acoes, nullptr, argv.data(), environ) == 0) waitpid(pid, &estado, 0);
    const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
    posix_spawn_file_actions_destroy(&acoes);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) std::printf("  (exit status %d)\n", estado);
    return ms;
}

// Both databases opened as the status report opens them: read-only.
void abrirSomenteLeitura(const hostdb::BancosHost& b, db::Connection& dados, db::Connection& anexos) {
    db::ConnectParams p = app::ParametrosConexaoHost();
    p.readOnly = true;
    dados.open(b.nomeDados, p);
    anexos.open(b.nomeAnexos, p);
}

double noProcesso(const hostdb::BancosHost& b, const std::string& pastaPrograma) {
    db::Connection dados, anexos;
    abrirSomenteLeitura(b, dados, anexos);
    const auto t0 = Relogio::now();
    estado::LerEstado(dados, anexos, app::CalcularPastasTrabalho(pastaPrograma), std::chrono::system_clock::now());
    return std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
}

// Where the gathering's time goes, one part at a time (milliseconds).
void partes(const hostdb::BancosHost& b, const std::string& pastaPrograma) {
    db::Connection dados, anexos;
    abrirSomenteLeitura(b, dados, anexos);
    const auto agora = std::chrono::system_clock::now();
    auto ms = [](auto&& parte) {
        const auto t0 = Relogio::now();
        parte();
        return std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
    };
    std::printf("  parts: data queue %.1f, attachments queue %.1f, last run and guard %.1f, initial load %.1f, "
                "queue folder %.1f ms\n",
                ms([&] { estado::LerEstadoFila(exportacao::FilaDados(dados), agora); }),
                ms([&] { estado::LerEstadoFila(exportacao::FilaAnexos(anexos), agora); }),
                ms([&] { estado::LerUltimaExecucao(dados, anexos); }),
                ms([&] { cargainicial::LerPendenciasCarga(dados, anexos); }),
                ms([&] { estado::LerPastaFila(app::CalcularPastasTrabalho(pastaPrograma)); }));
}

void planos(const hostdb::BancosHost& b) {
    db::Connection dados, anexos;
    dados.open(b.nomeDados, app::ParametrosConexaoHost());
    anexos.open(b.nomeAnexos, app::ParametrosConexaoHost());
    for (const auto& fila : {exportacao::FilaDados(dados), exportacao::FilaAnexos(anexos)}) {
        std::printf("%s queue:\n", fila.anexos ? "attachments" : "data");
        const std::string porEstado =
            fila.anexos ? std::string(estado::kSqlPendentesNoEstado) : estado::SqlPendentesAgrupados(fila);
        for (const std::string& sql : {porEstado, estado::SqlMaisAntigaPendente(fila),
                                       std::string(estado::kSqlDesistidasDesde)}) {
            db::Statement q(*fila.conexao, sql);
            std::printf("  %s\n    %s\n", sql.c_str(), q.plan().c_str());
        }
    }
}

void medir(const char* forma, const hostdb::BancosHost& b, const std::string& exe, const std::string& pastaPrograma,
           int rodadas) {
    std::vector<double> texto, json, figuras;
    for (int i = 0; i < rodadas; ++i) {
        texto.push_back(processo(exe, {"--estado"}));
        json.push_back(processo(exe, {"--estado", "--json"}));
        figuras.push_back(noProcesso(b, pastaPrograma));
    }
    std::printf("%-13s --estado %7.1f ms (min %.1f, max %.1f)   --estado --json %7.1f ms   figures alone %7.1f ms\n",
                forma, mediana(texto), *std::min_element(texto.begin(), texto.end()),
                *std::max_element(texto.begin(), texto.end()), mediana(json), mediana(figuras));
    partes(b, pastaPrograma);
}

}  // namespace

int main(int argc, char** argv) {
    const Opcoes o = lerOpcoes(argc, argv);
    const hostdb::BancosHost b = standIn(o);
    const fs::path pastaPrograma = fs::path(o.pasta) / "programa";
    const std::string exe = hostdb::PrepararPastaPrograma(pastaPrograma, VELTRAX_INTEGRADOR_EXE, b.nomeDados).string();
    std::printf("engine: %s; %lld data-queue entries; %d rounds, medians\n",
                o.servidor.empty() ? "embedded" : ("server " + o.servidor).c_str(), o.tamanho, o.rodadas);
    planos(b);
    moldar(b, -1, -1);
    medir("as generated", b, exe, pastaPrograma.string() + "/", o.rodadas);
    moldar(b, 1000, 100);
    medir("after a run", b, exe, pastaPrograma.string() + "/", o.rodadas);
    moldar(b, -1, -1);  // the stand-in as it was made, for the next time
    return 0;
}
