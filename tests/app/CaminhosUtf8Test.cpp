// Folders and files with accented names, and one with a character beyond the
// Basic Multilingual Plane, made, written, renamed, listed, read and removed
// through the program's own functions, are on disk under the names the
// program means: the system's own view of the names (NomesNoDisco) is
// compared with the UTF-8 text. On Windows std::filesystem and the file
// streams take a plain string in the ANSI code page, so "Ação" would land as
// "AÃ§Ã£o" and a file written right would be missed when read back; on Linux
// the bytes pass unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/ArquivoPequeno.h"
#include "app/LogExecucao.h"
#include "app/PastasTrabalho.h"
#include "export/ArquivoDocumento.h"
#include "platform/ArquivosDaPasta.h"
#include "platform/CaminhoUtf8.h"
#include "platform/Processo.h"
#include "status/LerPastaFila.h"
#include "support/NomesNoDisco.h"
#include "support/TempDir.h"
#include "transmit/PastaVazia.h"
#include "update/AndamentoAtualizacao.h"
#include "update/VersaoDescartada.h"

namespace {

using testsupport::NomesNoDisco;
using Nomes = std::set<std::string>;

const std::string kPrograma = "Ação";
const std::string kRelatorio = "Relatório São João.json";
const std::string kCotacao = "Cotação é \U0001F600.json";  // ç, ã, é and an emoji (a UTF-16 surrogate pair)

// A program folder named "Ação" with its working folders, made as the
// start-up makes them.
class CaminhosUtf8 : public testing::Test {
protected:
    void SetUp() override {
        pastaPrograma = platform::textoUtf8(dir.path()) + "/" + kPrograma + "/";
        app::CriarPastaSeNaoExiste(pastaPrograma);
        pastas = app::CalcularPastasTrabalho(pastaPrograma);
        for (const std::string* pasta : {&pastas.PastaVeltrax, &pastas.PastaLogs, &pastas.PastaJson, &pastas.PastaFila})
            app::CriarPastaSeNaoExiste(*pasta);
    }

    testsupport::TempDir dir;
    std::string pastaPrograma;
    app::PastasTrabalho pastas;
};

TEST_F(CaminhosUtf8, WorkingFoldersAndDocumentsAreOnDiskUnderTheirOwnNames) {
    EXPECT_EQ(NomesNoDisco(platform::textoUtf8(dir.path())), Nomes{kPrograma});
    EXPECT_EQ(NomesNoDisco(pastaPrograma), Nomes{"Veltrax"});
    EXPECT_EQ(NomesNoDisco(pastas.PastaVeltrax), (Nomes{"fila", "json", "logs"}));
    EXPECT_TRUE(transmissao::PastaVazia(pastas.PastaFila));

    // Each document is written under a temporary name and renamed to its own.
    const std::vector<std::pair<std::string, std::string>> documentos = {{kRelatorio, R"({"a":1})"},
                                                                         {kCotacao, R"({"b":22})"}};
    for (const auto& [nome, conteudo] : documentos) exportacao::GravarArquivoDocumento(pastas.PastaFila, nome, conteudo);
    EXPECT_EQ(NomesNoDisco(pastas.PastaFila), (Nomes{kRelatorio, kCotacao}));
    EXPECT_FALSE(transmissao::PastaVazia(pastas.PastaFila));
    EXPECT_EQ(platform::ListarArquivos(pastas.PastaFila, "*.json"),
              (std::vector<std::string>{pastas.PastaFila + kCotacao, pastas.PastaFila + kRelatorio}));
    for (const auto& [nome, conteudo] : documentos) EXPECT_EQ(app::LerArquivoPequeno(pastas.PastaFila + nome), conteudo);

    // The status report counts them, and finds the transmitter.
    EXPECT_FALSE(estado::LerPastaFila(pastas).sendQueueExiste);
    testsupport::writeFile(platform::caminhoUtf8(pastas.CaminhoSendQueue), "x");
    const estado::EstadoPastaFila fila = estado::LerPastaFila(pastas);
    EXPECT_EQ(fila.documentos, 2);
    EXPECT_TRUE(fila.maisAntigo.has_value());
    EXPECT_TRUE(fila.sendQueueExiste);

    // A file larger than the limit is refused with its size, read from the disk.
    try {
        app::LerArquivoPequeno(pastas.PastaFila + kCotacao, 3);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(pastas.PastaFila + kCotacao + " tem 8 bytes,"), std::string::npos)
            << e.what();
    }

    app::ExcluirArquivoSeExiste(pastas.PastaFila + kRelatorio);
    EXPECT_EQ(NomesNoDisco(pastas.PastaFila), Nomes{kCotacao});
}

// Earlier versions left "<queue folder>.tmp-<process id>" beside the queue
// folder: the clean-up finds it in a folder with an accented name too.
TEST_F(CaminhosUtf8, LeftoversBesideAnAccentedQueueFolderAreRemoved) {
    const std::string fila = pastaPrograma + "Fila São João/";
    app::CriarPastaSeNaoExiste(fila);
    // Far beyond the process identifiers systems hand out: no such process runs.
    const std::string abandonado = "Fila São João.tmp-2147483644";
    const std::string deste = "Fila São João.tmp-" + std::to_string(platform::idProcesso());
    for (const std::string& nome : {abandonado, deste})
        testsupport::writeFile(platform::caminhoUtf8(pastaPrograma + nome), "{}");
    exportacao::RemoverTemporariosAbandonados(fila);
    EXPECT_EQ(NomesNoDisco(pastaPrograma), (Nomes{"Veltrax", "Fila São João", deste}));
}

// Every entry reads the run log back and writes it whole under its name:
// the file keeps them all.
TEST_F(CaminhosUtf8, RunLogInAnAccentedFolderKeepsEveryEntry) {
    app::LogExecucao log;
    log.DefinirPastaLogs(pastas.PastaLogs);
    log.Inicializar(4312);
    log.GravarLog("Relatório São João \U0001F600 enviado");
    log.GravarLog("Segunda entrada");
    EXPECT_EQ(NomesNoDisco(pastas.PastaLogs), Nomes{"integrador-4312-1.log"});
    EXPECT_EQ(log.ArquivoAtual(), pastas.PastaLogs + "integrador-4312-1.log");
    const std::string texto = testsupport::readFile(platform::caminhoUtf8(log.ArquivoAtual()));
    EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 2) << texto;
    EXPECT_NE(texto.find(" - Relatório São João \U0001F600 enviado\r\n"), std::string::npos) << texto;
}

// The self-update's records, in a folder with accented and non-BMP
// characters that the first record creates.
TEST_F(CaminhosUtf8, UpdateRecordsAreWrittenReadAndRemoved) {
    const std::string veltrax = pastaPrograma + "Atualização \U0001F600/";
    using atualizacao::EtapaAtualizacao;
    ASSERT_EQ(atualizacao::GravarAndamento(veltrax, {"2.10", EtapaAtualizacao::Aprovada, "ação é"}), 0);
    ASSERT_EQ(atualizacao::GravarVersaoDescartada(veltrax, "2.11", "São João", 1000), 0);
    EXPECT_EQ(NomesNoDisco(pastaPrograma), (Nomes{"Veltrax", "Atualização \U0001F600"}));
    EXPECT_EQ(NomesNoDisco(veltrax), (Nomes{atualizacao::kArquivoAndamento, atualizacao::kArquivoVersaoDescartada}));

    const auto andamento = atualizacao::LerAndamento(veltrax);
    EXPECT_TRUE(andamento.has_value());
    if (andamento) {
        EXPECT_EQ(andamento->versao, "2.10");
        EXPECT_EQ(andamento->etapa, EtapaAtualizacao::Aprovada);
        EXPECT_EQ(andamento->motivo, "ação é");
    }
    const auto descartada = atualizacao::LerVersaoDescartada(veltrax);
    EXPECT_TRUE(descartada.has_value());
    if (descartada) {
        EXPECT_EQ(descartada->versao, "2.11");
        EXPECT_EQ(descartada->motivo, "São João");
        EXPECT_EQ(descartada->quando, 1000);
    }

    atualizacao::RemoverAndamento(veltrax);
    EXPECT_EQ(NomesNoDisco(veltrax), Nomes{atualizacao::kArquivoVersaoDescartada});
}

}  // namespace
