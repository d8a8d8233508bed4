/*
 * Builds the known mix that the status tests read. PrepararMistura rewrites the bookkeeping table
 * and both queues over fresh connections; each helper runs in its own transaction and commits it.
 * PrepararPastaMistura writes the queue folder's documents, the transmitter file and the run logs,
 * and sets each file's modification time from a local date-time. That conversion goes through the
 * process's current zone, so the zone must be set before the call. Sequences restart at the mix's
 * last CODIGO, so rows added later by a test sort after it.
 */
#include "status/MisturaEstado.h"

#include <string>

#include "app/ConexaoBancos.h"
#include "db/Connection.h"
#include "status/Instantes.h"
#include "support/TempDir.h"

namespace testsupport {
namespace {

// Sets a context variable scoped to the current transaction, which ends it. Each helper therefore
// sets it again at the start of its own transaction.
constexpr const char* kSemFila =
    "EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', 'VELTRAX_FILA_DESLIGADA', 'T'); END";

// One queue row. `enviado` is stored as given in ENVIADO, and `datahora` is a local date-time
// literal.
struct Entrada {
    int codigo;
    const char* tabela;
    const char* datahora;
    const char* enviado;
};

// Both lists in CODIGO order (the last one is the highest).
const Entrada kDados[] = {
    {80, "RAMOS", "2024-05-01 08:00:00", "N"},
    {90, "CLIENTES", "2024-05-09 10:00:00", "T"},
    {95, "SEGURADORAS", "2024-05-05 08:00:00", "N"},
    {96, "FILIAIS", "2024-05-03 14:00:00", "N"},
    {97, "USUARIOS", "2024-05-03 13:59:59", "N"},
    {101, "CLIENTES", "2024-05-10 11:00:00", "F"},
    {102, "DOCUMENTOS", "2024-05-10 13:30:00", "F"},
    {103, "PRODUTORES", "2024-05-10 13:59:30", "F"},
    {104, "DOCUMENTOS_IMAGENS", "2024-05-10 12:00:00", "0"},
};

const Entrada kAnexos[] = {
    {199, "CLIENTES_ANEXOS", "2024-05-09 08:00:00", "N"},
    {200, "DOCUMENTOS_ANEXOS", "2024-05-07 08:00:00", "T"},
    {201, "DOCUMENTOS_ANEXOS", "2024-05-08 09:30:00", "4"},
    {202, "CLIENTES_ANEXOS", "2024-05-09 12:00:00", "0"},
    {203, "SINISTROS_ANEXOS", "2024-05-10 13:55:00", "F"},
    {204, "DOCUMENTOS_ANEXOS", "2024-05-10 13:56:00", "F"},
    {205, "DOCUMENTOS_ANEXOS", "2024-05-10 13:57:00", "4"},
    {206, "CLIENTES_ANEXOS", "2024-05-10 13:58:00", "5"},
};

// Only a sent row ("T") gets a send time, and that time is fixed long before any real clock. CHAVE
// is "1;" plus the code, so entry 101 gets '1;101'.
std::string insercao(const Entrada& e) {
    const std::string envio = std::string(e.enviado) == "T" ? "'2024-05-01 00:00:00'" : "NULL";
    return "INSERT INTO VELTRAX_FILA (CODIGO, DATAHORA, TABELA, CHAVE, ENVIADO, DATAHORA_ENVIO, OPERACAO) VALUES (" +
           std::to_string(e.codigo) + ", '" + e.datahora + "', '" + e.tabela + "', '1;" +
           std::to_string(e.codigo) + "', '" + e.enviado + "', " + envio + ", 'U')";
}

// The array size is a template parameter so that the last element, the highest CODIGO, can be
// read. This depends on the lists being in CODIGO order. For kDados, the sequence restarts at 104.
template <size_t N>
void substituirFila(db::Connection& c, const Entrada (&entradas)[N]) {
    c.executeImmediate(kSemFila);
    c.executeImmediate("DELETE FROM VELTRAX_FILA");
    for (const Entrada& e : entradas) c.executeImmediate(insercao(e));
    // New entries (of a run, of a test) come after the mix.
    c.executeImmediate("ALTER SEQUENCE GEN_VELTRAX_FILA RESTART WITH " + std::to_string(entradas[N - 1].codigo));
    c.commit();
}

// The "CARGA" row stores the maxima 102 and 202 in REGISTROS and ANEXOS. Start row 4 is left
// without an end row, and the flag 'F' marks the initial load as not recorded.
void substituirControle(db::Connection& dados) {
    dados.executeImmediate(kSemFila);
    dados.executeImmediate("UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'F'");
    dados.executeImmediate("DELETE FROM VELTRAX_SINCRONIZACAO");
    for (const char* valores : {"(1, '2024-05-01 09:00:00', 'CARGA', 102, 202)",
                                "(2, '2024-05-10 11:00:00', 'SINC', -1, -1)",
                                "(3, '2024-05-10 11:20:00', '2.00', 10, 2)",
                                "(4, '2024-05-10 12:00:00', 'SINC', -1, -1)"})
        dados.executeImmediate(
            std::string("INSERT INTO VELTRAX_SINCRONIZACAO (CODIGO, DATAHORA, VERSAO, REGISTROS, ANEXOS) VALUES ") +
            valores);
    dados.executeImmediate("ALTER SEQUENCE GEN_VELTRAX_SINCRONIZACAO RESTART WITH 4");
    dados.commit();
}

// The local date-time becomes a system-clock instant in the current zone, and then a file-clock
// time. Under "<-03>3", 13:50 local becomes 16:50 UTC.
void arquivo(const std::filesystem::path& caminho, const std::string& conteudo, const db::DateTime& modificado) {
    writeFile(caminho, conteudo);
    const auto quando = std::chrono::file_clock::from_sys(estado::InstanteLocal(modificado));
    std::filesystem::last_write_time(caminho, quando);
}

void documento(const std::filesystem::path& caminho, const db::DateTime& modificado) {
    arquivo(caminho, "{}", modificado);
}

}  // namespace

// The bookkeeping goes in first, then each queue in its own database. Each step commits before the
// next begins.
void PrepararMistura(const hostdb::BancosHost& bancos) {
    db::Connection dados, anexos;
    dados.open(bancos.nomeDados, app::ParametrosConexaoHost());
    anexos.open(bancos.nomeAnexos, app::ParametrosConexaoHost());
    substituirControle(dados);
    substituirFila(dados, kDados);
    substituirFila(anexos, kAnexos);
}

void PrepararPastaMistura(const std::filesystem::path& pasta) {
    const auto fila = pasta / "Veltrax" / "fila";
    std::filesystem::create_directories(fila);
    // The document of 13:50 is the oldest real one and gives the report's 600 s.
    documento(fila / "CLIENTES_1;88_88.json", {2024, 5, 10, 13, 55, 0});
    documento(fila / "DOCUMENTOS_1;89_89.json", {2024, 5, 10, 13, 50, 0});
    // Neither is a document waiting for the transmitter.
    documento(fila / ".CLIENTES_1;87_87.json.tmp-4312", {2024, 5, 1, 0, 0, 0});
    // Both files are dated May 1, older than the documents. A report that counted them would show
    // that date as its oldest.
    documento(fila / "leia-me.txt", {2024, 5, 1, 0, 0, 0});
    writeFile(pasta / "Veltrax" / "sendQueue", "#!/bin/sh\n");
    // Run logs of two earlier processes; the newer file holds the latest
    // entry, of two parts. The updater's log, newer still, is not a run log.
    const auto logs = pasta / "Veltrax" / "logs";
    std::filesystem::create_directories(logs);
    arquivo(logs / "integrador-4312-1.log", "2024-05-10 12-30-00 - Erro: antigo\r\n", {2024, 5, 10, 12, 30, 0});
    arquivo(logs / "integrador-4400-1.log",
            "2024-05-10 12-55-00 - Erro: anterior\r\n"
            "2024-05-10 13-00-00 - ###  ERRO 2 ### Problema ao abrir banco de dados de ANEXOS.\r\n"
            "Caminho do banco: /srv/talu/anexos.fdb\r\n",
            {2024, 5, 10, 13, 0, 0});
    // This file is newer than the run logs. The report still takes 13:00 from
    // integrador-4400-1.log, which shows that this file is left out.
    arquivo(logs / "VELTRAX_Atualizador.log", "2024-05-10 13-30-00 - atualizado\r\n", {2024, 5, 10, 13, 30, 0});
}

}  // namespace testsupport
