// A queue folder whose synchronisation fails, injected with strace into the
// integrator's fsync of that folder only: once with an I/O error (a failing
// disk), and on every call with EINVAL (a network or FUSE file system that
// does not offer it). The local transmitter records every delivery: no
// document may be delivered twice, and no line may say a document was not
// written when it was delivered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "db/Connection.h"
#include "export/ProcessarFila.h"
#include "reliability/InstalacaoTeste.h"
#include "support/ProgramaTeste.h"
#include "support/TestDatabase.h"

namespace {

using confiabilidade::InstalacaoTeste;
using testsupport::FbMode;
namespace fs = std::filesystem;

// Runs one automatic run, under strace injecting `injecao` (for example
// "error=EIO:when=2") into the fsync calls on the queue folder; no
// injection when empty.
void Executar(const InstalacaoTeste& inst, const std::string& injecao) {
    const std::string pasta = "cd '" + inst.pasta().string() + "' && ";
    std::string comando = pasta + "./VELTRAX_Integrador TALU >/dev/null 2>&1";
    if (!injecao.empty())
        comando = pasta + "strace -f -qq -o /dev/null -P '" + fs::canonical(inst.pastaFila()).string() +
                  "' -e trace=fsync -e inject=fsync:" + injecao + " ./VELTRAX_Integrador TALU >/dev/null 2>&1";
    ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
}

// Names the transmitter delivered more than once.
std::vector<std::string> Duplicados(const InstalacaoTeste& inst) {
    std::istringstream log(testsupport::readFile(inst.pasta() / "Veltrax" / "entregues.log"));
    std::map<std::string, int> vezes;
    for (std::string nome; std::getline(log, nome);) ++vezes[nome];
    std::vector<std::string> r;
    for (const auto& [nome, n] : vezes)
        if (n > 1) r.push_back(nome);
    return r;
}

int Ocorrencias(const std::string& texto, const std::string& trecho) {
    int n = 0;
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

struct Caso {
    const char* nome;
    const char* injecao;    // into the folder's fsync, in every run of the case
    int execucoes;          // runs made with it, then one without
    bool interrompida;      // the first run stops at the failing disk
    int avisosSemSincronizacao;  // lines saying the folder cannot be synchronised
};

class SincronizacaoPasta : public testing::TestWithParam<Caso> {};

TEST_P(SincronizacaoPasta, NoDocumentIsDeliveredTwiceAndNoneIsSaidToBeLostWhenItWasDelivered) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const Caso& c = GetParam();
    InstalacaoTeste inst(40, FbMode::Embedded);
    fs::create_directories(inst.pastaFila());
    for (int i = 0; i < c.execucoes; ++i) Executar(inst, c.injecao);
    Executar(inst, "");

    const auto duplicados = Duplicados(inst);
    EXPECT_EQ(duplicados, std::vector<std::string>{}) << duplicados.size() << " documents delivered more than once";
    const std::string logs = confiabilidade::LogsDeExecucao(inst);
    EXPECT_EQ(Ocorrencias(logs, "Não foi possível gravar o arquivo JSON"), 0) << logs;
    EXPECT_EQ(Ocorrencias(logs, "Envio interrompido: a pasta"), c.interrompida ? 1 : 0) << logs;
    EXPECT_EQ(Ocorrencias(logs, "não oferece a sincronização de pastas"), c.avisosSemSincronizacao) << logs;
    // Every entry that does not wait for an upload is marked, and its
    // document delivered.
    db::Connection d;
    inst.abrirDados(d);
    const auto entregues = confiabilidade::Arquivos(inst.pastaEntregues());
    int naoMarcadas = 0, semEntrega = 0;
    for (const auto& [codigo, e] : confiabilidade::LerFila(d)) {
        if (confiabilidade::AguardaUpload(e)) continue;
        naoMarcadas += e.enviado != "T";
        semEntrega += !entregues.count(e.arquivo(codigo));
    }
    EXPECT_EQ(naoMarcadas, 0);
    EXPECT_EQ(semEntrega, 0);
}

INSTANTIATE_TEST_SUITE_P(Falhas, SincronizacaoPasta,
                         testing::Values(
                             // The third document's folder sync fails: that
                             // document is taken back and sent by the next run.
                             Caso{"EioUmaVez", "error=EIO:when=3", 1, true, 0},
                             // Never offered: one line for the run's 40
                             // documents; the second run finds nothing to send.
                             Caso{"EinvalSempre", "error=EINVAL", 2, false, 1}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
