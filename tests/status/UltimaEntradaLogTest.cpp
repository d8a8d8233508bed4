// The status report's latest run-log entry, read from a logs folder whose
// name holds accented letters and a character beyond the Basic Multilingual
// Plane (paths are UTF-8 inside the program; on Windows the file is opened
// by its UTF-16 name).
#include <gtest/gtest.h>

#include <string>

#include "app/LogExecucao.h"
#include "app/PastasTrabalho.h"
#include "platform/CaminhoUtf8.h"
#include "status/LerUltimaEntradaLog.h"
#include "support/TempDir.h"

namespace {

TEST(UltimaEntradaLog, IsReadFromALogsFolderWithAnAccentedName) {
    testsupport::TempDir dir;
    const std::string pasta = platform::textoUtf8(dir.path()) + "/Relatórios São João \U0001F600/";
    app::CriarPastaSeNaoExiste(pasta);
    app::LogExecucao log;
    log.DefinirPastaLogs(pasta);
    log.Inicializar(4312);
    log.GravarLog("Primeira entrada");
    log.GravarLog("Ação concluída \U0001F600");

    const auto ultima = estado::LerUltimaEntradaLog(pasta);
    ASSERT_TRUE(ultima.has_value());
    EXPECT_EQ(ultima->primeiraLinha, "Ação concluída \U0001F600");
    EXPECT_EQ(ultima->arquivo, "integrador-4312-1.log");
}

}  // namespace
