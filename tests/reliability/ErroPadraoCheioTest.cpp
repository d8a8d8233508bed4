// `--sincronizar 2>&1 | logger` with a reader that stalled: standard error is
// a small pipe nobody reads, filled by the run's error lines, so the run
// waits on it. A stop request must still end the process within its
// deadline, with the forced end's line in the run log and the run's end row
// written, so that the next run is not refused by the overlap guard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/Guardas.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "reliability/InstalacaoTeste.h"
#include "support/TestDatabase.h"

namespace {

using namespace std::chrono_literals;
using confiabilidade::InstalacaoTeste;
using testsupport::FbMode;
namespace fs = std::filesystem;

// `n` entries that fail at once with a long line each (a table name the
// catalogue does not know in that letter case).
void EnfileirarFalhas(const InstalacaoTeste& inst, int n) {
    db::Connection d;
    inst.abrirDados(d);
    db::Statement s(d, "INSERT INTO VELTRAX_FILA (TABELA, CHAVE, ENVIADO, OPERACAO) VALUES ('clientes', :C, 'F', 'U')");
    for (int i = 0; i < n; ++i) {
        s.set("C", "1;" + std::to_string(i));
        s.execute();
    }
    d.commit();
}

// The integrator started in the installation's folder with `argumento`,
// standard error into a 4 KiB pipe that is never read.
class IntegradorSemLeitor {
public:
    IntegradorSemLeitor(const InstalacaoTeste& inst, const char* argumento) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return;
        leitura_ = p[0];
        ::fcntl(p[1], F_SETPIPE_SZ, 4096);
        const std::string pasta = inst.pasta().string();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int nulo = ::open("/dev/null", O_RDWR);
            ::dup2(nulo, 0);
            ::dup2(nulo, 1);
            ::dup2(p[1], 2);
            if (::chdir(pasta.c_str()) != 0) ::_exit(127);
            ::execl("./VELTRAX_Integrador", "VELTRAX_Integrador", argumento, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(p[1]);
    }
    ~IntegradorSemLeitor() {
        if (pid_ > 0 && !terminou_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (leitura_ >= 0) ::close(leitura_);
    }
    bool iniciado() const { return pid_ > 0 && leitura_ >= 0; }
    // A thread of the process waits to write into the full pipe.
    bool esperaNoPipe() const {
        std::error_code ec;
        for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
            std::ifstream in(t.path() / "wchan");
            std::string onde;
            std::getline(in, onde);
            if (onde.find("pipe_write") != std::string::npos) return true;
        }
        return false;
    }
    bool rodando() const { return !terminou_ && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    void sinal(int s) const { ::kill(pid_, s); }
    // The exit code once it ends within `limite`, or -1.
    int esperar(std::chrono::milliseconds limite) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fim) {
            int estado = 0;
            if (::waitpid(pid_, &estado, WNOHANG) == pid_) {
                terminou_ = true;
                return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int leitura_ = -1;
    bool terminou_ = false;
};

TEST(ErroPadraoCheio, AStopEndsTheProcessInTimeWithItsLineAndItsEndRowAndTheNextRunIsNotRefused) {
    InstalacaoTeste inst(20, FbMode::Embedded);
    EnfileirarFalhas(inst, 400);
    IntegradorSemLeitor integrador(inst, "--sincronizar");
    ASSERT_TRUE(integrador.iniciado());
    ASSERT_TRUE(confiabilidade::Esperar([&] { return integrador.esperaNoPipe() || !integrador.rodando(); }, 120s));
    ASSERT_TRUE(integrador.rodando()) << "the run ended before its standard error filled up";
    integrador.sinal(SIGTERM);
    const auto sinal = std::chrono::steady_clock::now();
    const int codigo = integrador.esperar(60s);
    const auto espera = std::chrono::steady_clock::now() - sinal;
    EXPECT_EQ(codigo, 1);
    EXPECT_LT(espera, 35s) << std::chrono::duration_cast<std::chrono::milliseconds>(espera).count() << " ms";

    const std::string logs = confiabilidade::LogsDeExecucao(inst);
    EXPECT_NE(logs.find("Encerramento forçado: o pedido de encerramento não foi atendido em 34 s"), std::string::npos)
        << logs.substr(logs.size() > 2000 ? logs.size() - 2000 : 0);
    {
        db::Connection d;
        inst.abrirDados(d);
        EXPECT_EQ(confiabilidade::VersoesControle(d), (std::vector<std::string>{"SINC", "2.00"}));
        // With what the run had finished when it was ended.
        EXPECT_GT(confiabilidade::RegistrosUltimaLinha(d), 0);
    }
    // The next unattended run is not taken for an overlap.
    const std::string proxima = "cd '" + inst.pasta().string() + "' && ./VELTRAX_Integrador --sincronizar 2>&1";
    FILE* saida = ::popen(proxima.c_str(), "r");
    ASSERT_NE(saida, nullptr);
    std::string texto;
    char b[4096];
    for (size_t n; (n = std::fread(b, 1, sizeof b, saida)) > 0;) texto.append(b, n);
    EXPECT_EQ(WEXITSTATUS(::pclose(saida)), 0) << texto;
    EXPECT_EQ(texto.find(app::kMotivoSincronizacaoEmAndamento), std::string::npos) << texto;
}

}  // namespace
