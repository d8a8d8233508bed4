// The status report's figures read from a stand-in with a known mix, and
// both of its forms, at a fixed "now".
#include "status/LerEstado.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "app/ConexaoBancos.h"
#include "db/Statement.h"
#include "export/ProcessarFila.h"
#include "status/FusoHorario.h"
#include "status/Instantes.h"
#include "status/JsonEstado.h"
#include "status/LerFila.h"
#include "status/MisturaEstado.h"
#include "status/TextoEstado.h"
#include "support/BancosTeste.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Members are built in declaration order, so the zone is set before SetUp turns the mix's local
// times into file times. The temporary folder exists before the model databases are copied into
// it. On destruction the zone is restored last.
class LerEstadoTest : public testing::Test {
protected:
    // Also called again from a test body to restore the mix. PrepararMistura replaces the rows
    // rather than adding to them, and create_directories does nothing when the folder is already
    // there.
    void SetUp() override {
        testsupport::PrepararMistura(bancos);
        fs::create_directories(pasta);
        testsupport::PrepararPastaMistura(pasta);
    }

    // As the command reads it: read-only connections, at the mix's "now".
    estado::EstadoIntegrador Ler() {
        // Each call opens its own connections. A change committed by Executar is therefore visible
        // to the next Ler.
        db::ConnectParams p = app::ParametrosConexaoHost();
        p.readOnly = true;
        db::Connection dados, anexos;
        dados.open(bancos.nomeDados, p);
        anexos.open(bancos.nomeAnexos, p);
        // The fixed "now" is passed in place of the clock, so every age is known in advance. For
        // example, data entry 101 of 11:00 is 10800 s old at 14:00.
        return estado::LerEstado(dados, anexos, app::CalcularPastasTrabalho(pasta.string() + "/"),
                                 estado::InstanteLocal(testsupport::kAgoraMistura));
    }

    // Turns the JSON text back into an object so that a test can check single fields. If the text
    // does not parse, the result is an empty object and every field reads as undefined.
    QJsonObject Json() { return QJsonDocument::fromJson(QByteArray::fromStdString(estado::GerarJsonEstado(Ler()))).object(); }

    // Uses a writable connection, unlike Ler, and commits, so the change outlives the connection.
    // The flag picks the attachments database.
    void Executar(const std::string& sql, bool anexos = false) {
        db::Connection c;
        c.open(anexos ? bancos.nomeAnexos : bancos.nomeDados, app::ParametrosConexaoHost());
        c.executeImmediate(sql);
        c.commit();
    }

    // Must precede the temporary folder and the databases, which are built after it in declaration
    // order.
    testsupport::FusoHorario fuso{testsupport::kFusoMistura};
    testsupport::TempDir dir{"veltrax-estado"};
    hostdb::BancosHost bancos = testsupport::CopiarBancosModelo(dir.path() / "bancos");
    fs::path pasta = dir.path() / "programa";
};

// The text lists only the states that have entries ("F: 3, 0: 1"), whereas the JSON lists all
// seven with zeros. "há 2 dias 4 h" is the 189000 s from 2024-05-08 09:30 to 14:00. The load's "2
// entradas de dados" are entries 101 and 102, which lie at or below the "CARGA" maximum 102; entry
// 103 lies above it.
TEST_F(LerEstadoTest, TheTextFormTellsEachFigureOfTheMix) {
    EXPECT_EQ(estado::GerarTextoEstado(Ler()),
              R"(Estado do Integrador VELTRAX em 2024-05-10 14:00:00 -03:00
Versão do Integrador: 2.00

Fila de dados: 4 entradas pendentes (F: 3, 0: 1)
  mais antiga: CODIGO 101, TABELA CLIENTES, DATAHORA 2024-05-10 11:00:00 (há 3 h 00 min)
  desistidas ("N") nos últimos 7 dias: 2
Fila de anexos: 6 entradas pendentes (F: 2, 0: 1, 4: 2, 5: 1)
  mais antiga: CODIGO 201, TABELA DOCUMENTOS_ANEXOS, DATAHORA 2024-05-08 09:30:00 (há 2 dias 4 h)
  desistidas ("N") nos últimos 7 dias: 1

Última execução:
  início ("SINC"): CODIGO 4, DATAHORA 2024-05-10 12:00:00 (há 2 h 00 min), REGISTROS -1, ANEXOS -1
  fim ("2.00"): CODIGO 3, DATAHORA 2024-05-10 11:20:00 (há 2 h 40 min), REGISTROS 10, ANEXOS 2
  o último início não tem fim registrado: execução em andamento ou interrompida, há 2 h 00 min
  guarda contra execução simultânea: permitiria uma sincronização agora

Carga inicial: Pendente (até a linha "CARGA": 2 entradas de dados e 2 entradas de anexos pendentes)

Pasta da fila (Veltrax/fila/): 2 documentos à espera do transmissor, o mais antigo de 2024-05-10 13:50:00 (há 10 min)
Transmissor (Veltrax/sendQueue): presente

Última entrada do log de execução (Veltrax/logs/): 2024-05-10 13:00:00 (há 1 h 00 min) em integrador-4400-1.log
  ###  ERRO 2 ### Problema ao abrir banco de dados de ANEXOS.
)");
}

// Ages follow from the fixed 14:00: the end at 11:20 is 9600 s old, the start at 12:00 is 7200 s,
// and the queue folder's document of 13:50 is 600 s. Every date-time carries the mix zone's
// -03:00. The keys appear in alphabetical order.
TEST_F(LerEstadoTest, TheJsonObjectOfTheMixWhole) {
    EXPECT_EQ(estado::GerarJsonEstado(Ler()), R"({
    "agora": "2024-05-10T14:00:00-03:00",
    "carga_inicial": {
        "estado": "Pendente",
        "pendentes_anexos": 2,
        "pendentes_dados": 2
    },
    "filas": {
        "anexos": {
            "desistidas_7_dias": 1,
            "mais_antiga": {
                "codigo": 201,
                "datahora": "2024-05-08T09:30:00-03:00",
                "idade_segundos": 189000,
                "tabela": "DOCUMENTOS_ANEXOS"
            },
            "pendentes": 6,
            "pendentes_por_estado": {
                "0": 1,
                "1": 0,
                "2": 0,
                "3": 0,
                "4": 2,
                "5": 1,
                "F": 2
            }
        },
        "dados": {
            "desistidas_7_dias": 2,
            "mais_antiga": {
                "codigo": 101,
                "datahora": "2024-05-10T11:00:00-03:00",
                "idade_segundos": 10800,
                "tabela": "CLIENTES"
            },
            "pendentes": 4,
            "pendentes_por_estado": {
                "0": 1,
                "1": 0,
                "2": 0,
                "3": 0,
                "4": 0,
                "5": 0,
                "F": 3
            }
        }
    },
    "pasta_fila": {
        "documentos": 2,
        "idade_mais_antigo_segundos": 600,
        "mais_antigo": "2024-05-10T13:50:00-03:00",
        "sendqueue": true
    },
    "ultima_entrada_log": {
        "arquivo": "integrador-4400-1.log",
        "datahora": "2024-05-10T13:00:00-03:00",
        "idade_segundos": 3600,
        "texto": "###  ERRO 2 ### Problema ao abrir banco de dados de ANEXOS."
    },
    "ultima_execucao": {
        "fim": {
            "anexos": 2,
            "codigo": 3,
            "datahora": "2024-05-10T11:20:00-03:00",
            "idade_segundos": 9600,
            "registros": 10
        },
        "guarda_recusaria": false,
        "inicio": {
            "anexos": -1,
            "codigo": 4,
            "datahora": "2024-05-10T12:00:00-03:00",
            "idade_segundos": 7200,
            "registros": -1
        },
        "sem_fim": true
    },
    "versao": "2.00"
}
)");
}

// The run is open because start row 4 has no end row after it. With a recent send, the guard
// objects; in the mix, whose sends are all from long before, it allows a run.
TEST_F(LerEstadoTest, TheLastRunIsOpenUntilAnEndRowFollowsAndTheGuardWeighsRecentSends) {
    // A send ten minutes ago by the database server's clock, as a run under way leaves it.
    Executar("UPDATE VELTRAX_FILA SET DATAHORA_ENVIO = DATEADD(-10 MINUTE TO CURRENT_TIMESTAMP) WHERE CODIGO = 90");
    QJsonObject ultima = Json()["ultima_execucao"].toObject();
    EXPECT_TRUE(ultima["sem_fim"].toBool());
    EXPECT_TRUE(ultima["guarda_recusaria"].toBool());

    Executar("INSERT INTO VELTRAX_SINCRONIZACAO (CODIGO, DATAHORA, VERSAO, REGISTROS, ANEXOS) "
             "VALUES (5, '2024-05-10 12:30:00', '2.00', 7, 0)");
    // Once end row 5 follows start 4, the guard no longer objects, even though the ten-minute-old
    // send is still there.
    ultima = Json()["ultima_execucao"].toObject();
    EXPECT_FALSE(ultima["sem_fim"].toBool());
    EXPECT_FALSE(ultima["guarda_recusaria"].toBool());
    EXPECT_EQ(ultima["fim"].toObject()["codigo"].toInteger(), 5);
    EXPECT_EQ(ultima["fim"].toObject()["registros"].toInteger(), 7);
    EXPECT_EQ(ultima["inicio"].toObject()["codigo"].toInteger(), 4);
}

// After an update the last run's end row carries the previous version: it
// is the end all the same, whichever version wrote it; the initial load's
// rows are no run's end.
TEST_F(LerEstadoTest, TheLastEndRowCountsWhicheverVersionWroteIt) {
    // An end row whose version differs from the running one still closes start 4.
    Executar("INSERT INTO VELTRAX_SINCRONIZACAO (CODIGO, DATAHORA, VERSAO, REGISTROS, ANEXOS) VALUES "
             "(5, '2024-05-10 12:30:00', '1.99', 8, 1)");
    auto ultima = Json()["ultima_execucao"].toObject();
    EXPECT_FALSE(ultima["sem_fim"].toBool());
    EXPECT_EQ(ultima["fim"].toObject()["codigo"].toInteger(), 5);
    EXPECT_EQ(ultima["fim"].toObject()["registros"].toInteger(), 8);
    const std::string texto = estado::GerarTextoEstado(Ler());
    EXPECT_NE(texto.find("  fim (\"1.99\"): CODIGO 5, DATAHORA 2024-05-10 12:30:00"), std::string::npos) << texto;

    // Start 6 reopens the run. Rows 7 and 8 come after it, yet neither counts as its end, so fim
    // stays at row 5.
    Executar("INSERT INTO VELTRAX_SINCRONIZACAO (CODIGO, DATAHORA, VERSAO, REGISTROS, ANEXOS) VALUES "
             "(6, '2024-05-10 12:40:00', 'SINC', -1, -1)");
    Executar("INSERT INTO VELTRAX_SINCRONIZACAO (CODIGO, VERSAO, REGISTROS, ANEXOS) VALUES (7, 'CARGA', 1, 1)");
    Executar("INSERT INTO VELTRAX_SINCRONIZACAO (CODIGO, VERSAO, REGISTROS, ANEXOS) VALUES (8, 'CARGA_FIM', 1, 1)");
    ultima = Json()["ultima_execucao"].toObject();
    EXPECT_TRUE(ultima["sem_fim"].toBool());
    EXPECT_EQ(ultima["fim"].toObject()["codigo"].toInteger(), 5);
    EXPECT_EQ(ultima["inicio"].toObject()["codigo"].toInteger(), 6);
}

// Each case reads both the JSON fields and the matching line of the text form.
TEST_F(LerEstadoTest, TheInitialLoadIsOkOnlyOnceRecorded) {
    struct Caso {
        const char* descricao;
        const char* sql;
        const char* estado;
        qint64 pendentesDados, pendentesAnexos;  // -1: null
        const char* linhaTexto;
    };
    // In the third case, "CARGA" row 9 has maxima 100 and 200. At or below these lie data entries
    // 80 to 97 and attachments 199 and 200, which are all given up or sent, so both counts are 0.
    // The "recorded" and "never prepared" cases give null counts.
    const Caso casos[] = {
        {"recorded", "UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'T'", "OK", -1, -1, "Carga inicial: OK\n"},
        {"never prepared", "DELETE FROM VELTRAX_SINCRONIZACAO WHERE VERSAO = 'CARGA'", "Pendente", -1, -1,
         "Carga inicial: Pendente (nenhuma carga preparada: sem linha \"CARGA\")\n"},
        // The latest "CARGA" row decides; nothing at or below it is pending,
        // yet only a start of the program records the completion.
        {"complete, not yet recorded",
         "INSERT INTO VELTRAX_SINCRONIZACAO (CODIGO, VERSAO, REGISTROS, ANEXOS) VALUES (9, 'CARGA', 100, 200)",
         "Pendente", 0, 0,
         "Carga inicial: Pendente (nenhuma entrada pendente até a linha \"CARGA\": a próxima inicialização do "
         "Integrador registra a conclusão)\n"},
    };
    for (const Caso& c : casos) {
        // The previous case's SQL was committed, so the mix must be restored first.
        SetUp();  // the mix again
        Executar(c.sql);
        const QJsonObject carga = Json()["carga_inicial"].toObject();
        EXPECT_EQ(carga["estado"].toString().toStdString(), c.estado) << c.descricao;
        // Maps a JSON null to -1, matching the convention of the Caso fields.
        const auto numeroOuNulo = [](const QJsonValue& v) { return v.isNull() ? -1 : v.toInteger(); };
        EXPECT_EQ(numeroOuNulo(carga["pendentes_dados"]), c.pendentesDados) << c.descricao;
        EXPECT_EQ(numeroOuNulo(carga["pendentes_anexos"]), c.pendentesAnexos) << c.descricao;
        EXPECT_NE(estado::GerarTextoEstado(Ler()).find(c.linhaTexto), std::string::npos) << c.descricao;
    }
}

TEST_F(LerEstadoTest, AnEmptyInstallationGivesZerosAndNulls) {
    // Empties the data queue and the bookkeeping; the next line empties the queue of the
    // attachments database.
    for (const char* sql : {"DELETE FROM VELTRAX_FILA", "DELETE FROM VELTRAX_SINCRONIZACAO"}) Executar(sql);
    Executar("DELETE FROM VELTRAX_FILA", true);
    fs::remove_all(pasta / "Veltrax");
    const QJsonObject json = Json();
    for (const char* fila : {"dados", "anexos"}) {
        const QJsonObject f = json["filas"].toObject()[fila].toObject();
        // The defaults -1 and true make a missing key fail the check rather than pass by default.
        EXPECT_EQ(f["pendentes"].toInteger(-1), 0) << fila;
        EXPECT_TRUE(f["mais_antiga"].isNull()) << fila;
        EXPECT_EQ(f["desistidas_7_dias"].toInteger(-1), 0) << fila;
    }
    const QJsonObject ultima = json["ultima_execucao"].toObject();
    EXPECT_TRUE(ultima["inicio"].isNull());
    EXPECT_TRUE(ultima["fim"].isNull());
    EXPECT_FALSE(ultima["sem_fim"].toBool(true));
    const QJsonObject pastaFila = json["pasta_fila"].toObject();
    EXPECT_EQ(pastaFila["documentos"].toInteger(-1), 0);
    EXPECT_TRUE(pastaFila["mais_antigo"].isNull());
    EXPECT_TRUE(pastaFila["idade_mais_antigo_segundos"].isNull());
    EXPECT_FALSE(pastaFila["sendqueue"].toBool(true));
    // The queue folder was removed above. Reading must leave it absent rather than create it.
    EXPECT_FALSE(fs::exists(pasta / "Veltrax")) << "reading created the working folders";

    const std::string texto = estado::GerarTextoEstado(Ler());
    for (const char* linha : {"Fila de dados: nenhuma entrada pendente\n", "  início (\"SINC\"): nenhuma\n",
                              "Pasta da fila (Veltrax/fila/): vazia\n", "Transmissor (Veltrax/sendQueue): ausente\n"})
        EXPECT_NE(texto.find(linha), std::string::npos) << linha << "\n" << texto;
}

// The oldest pending entry is found by walking the primary key from its
// start, never by sorting a whole queue; the attachments queue's states are
// counted through its ENVIADO index.
TEST_F(LerEstadoTest, TheQueriesUseTheQueueIndexes) {
    // Plain connections are used here, since only the plans of the queries are read.
    db::Connection dados, anexos;
    dados.open(bancos.nomeDados, app::ParametrosConexaoHost());
    anexos.open(bancos.nomeAnexos, app::ParametrosConexaoHost());
    struct Caso {
        db::Connection* banco;
        std::string sql;
        const char* indice;
    };
    const Caso casos[] = {
        {&dados, estado::SqlMaisAntigaPendente(exportacao::FilaDados(dados)), "ORDER PK_VELTRAX_FILA"},
        {&anexos, estado::SqlMaisAntigaPendente(exportacao::FilaAnexos(anexos)), "ORDER PK_WEB_FILA"},
        {&anexos, estado::kSqlPendentesNoEstado, "WEB_FILA_ENVIADO"},
        {&anexos, estado::kSqlDesistidasDesde, "WEB_FILA_ENVIADO"},
    };
    for (const Caso& c : casos) {
        db::Statement q(*c.banco, c.sql);
        // The plan text must name the index. For the oldest pending entry, the "ORDER" form names
        // the primary key the walk follows.
        EXPECT_NE(q.plan().find(c.indice), std::string::npos) << c.sql << "\n" << q.plan();
    }
}

}  // namespace
