// The completion check of the initial load, against a copy of the stand-in
// after an interactive start-up: the broker's mark, the "CARGA" row and the
// pending entries of both queues decide; a completion found is recorded.
#include "initialload/VerificarCargaInicial.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/DadosCorretora.h"
#include "app/TFPrincipal.h"
#include "db/Statement.h"
#include "support/ProgramaTeste.h"
#include "startup/SequenciaInicio.h"

namespace {

using testsupport::DialogosGravados;
using testsupport::PastaProgramaTeste;

struct Maximos {
    std::int64_t registros, anexos;
    friend bool operator==(const Maximos&, const Maximos&) = default;
};

// An installation whose initial load has not been recorded, with both
// queues fully sent and no bookkeeping rows.
class CargaPendente {
public:
    CargaPendente() {
        inicio::FormCreate(p, {});
        executar(p.IBDBanco, "UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'F'");
        executar(p.IBDBanco, "UPDATE VELTRAX_FILA SET ENVIADO = 'T'");
        executar(p.IBDAnexos, "UPDATE VELTRAX_FILA SET ENVIADO = 'T'");
        executar(p.IBDBanco, "DELETE FROM VELTRAX_SINCRONIZACAO");
        app::CarregarDadosCorretora(p);  // the labels read "Pendente"
    }

    void executar(db::Connection& c, const std::string& sql) {
        c.executeImmediate(sql);
        c.commitRetaining();
    }
    // A new queue entry in state `enviado`; its CODIGO.
    std::int64_t enfileirar(db::Connection& c, const std::string& enviado) {
        db::Statement s(c, "INSERT INTO VELTRAX_FILA (TABELA, CHAVE, ENVIADO, OPERACAO) VALUES ('FILIAIS', '1', :E, 'U') "
                           "RETURNING CODIGO");
        s.set("E", enviado);
        s.execute();
        const std::int64_t codigo = s.field(0u).asInt64();
        c.commitRetaining();
        return codigo;
    }
    std::int64_t maiorCodigo(db::Connection& c) {
        db::Statement q(c, "SELECT COALESCE(MAX(CODIGO), 0) FROM VELTRAX_FILA");
        q.open();
        q.fetch();
        return q.field(0u).asInt64();
    }
    void carga(std::int64_t registros, std::int64_t anexos) {
        executar(p.IBDBanco, "INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS) VALUES ('CARGA', " +
                                 std::to_string(registros) + ", " + std::to_string(anexos) + ")");
    }
    std::string marca() {
        db::Statement q(p.IBDBanco, "SELECT VELTRAX_CARGA_INICIAL FROM CORRETORA WHERE CHAVE = 1");
        q.open();
        q.fetch();
        return q.field(0u).asText();
    }
    std::optional<Maximos> cargaFim() {
        db::Statement q(p.IBDBanco, "SELECT REGISTROS, ANEXOS FROM VELTRAX_SINCRONIZACAO WHERE VERSAO = 'CARGA_FIM'");
        q.open();
        if (!q.fetch()) return std::nullopt;
        Maximos m{q.field(0u).asInt64(), q.field(1u).asInt64()};
        EXPECT_FALSE(q.fetch()) << "more than one CARGA_FIM row";
        return m;
    }

    PastaProgramaTeste programa;
    DialogosGravados dialogos;
    app::TFPrincipal p{programa.ambiente(dialogos)};
};

struct Caso {
    const char* nome;
    // Prepares the installation; returns the maxima the CARGA_FIM row must
    // carry when the check records completion.
    std::function<Maximos(CargaPendente&)> preparar;
    bool concluida;
    bool registra;  // the check itself records the completion
    friend void PrintTo(const Caso& c, std::ostream* o) { *o << c.nome; }
};

const Caso kCasos[] = {
    {"JaMarcadaT",
     [](CargaPendente& c) {
         c.executar(c.p.IBDBanco, "UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'T'");
         c.enfileirar(c.p.IBDBanco, "F");
         return Maximos{};
     },
     true, false},
    {"SemLinhaCarga", [](CargaPendente&) { return Maximos{}; }, false, false},
    {"DadoPendenteNoMaximo",
     [](CargaPendente& c) {
         const auto codigo = c.enfileirar(c.p.IBDBanco, "F");
         c.carga(codigo, c.maiorCodigo(c.p.IBDAnexos));
         return Maximos{};
     },
     false, false},
    {"DadoPendenteAbaixoDoMaximo",
     [](CargaPendente& c) {
         c.enfileirar(c.p.IBDBanco, "F");
         const auto depois = c.enfileirar(c.p.IBDBanco, "T");
         c.carga(depois, 0);
         return Maximos{};
     },
     false, false},
    {"AnexoComTentativa3AbaixoDoMaximo",
     [](CargaPendente& c) {
         c.enfileirar(c.p.IBDAnexos, "3");
         const auto depois = c.enfileirar(c.p.IBDAnexos, "T");
         c.carga(c.maiorCodigo(c.p.IBDBanco), depois);
         return Maximos{};
     },
     false, false},
    {"AnexoDesistidoN",
     [](CargaPendente& c) {
         const auto codigo = c.enfileirar(c.p.IBDAnexos, "N");
         const Maximos m{c.maiorCodigo(c.p.IBDBanco), codigo};
         c.carga(m.registros, m.anexos);
         return m;
     },
     true, true},
    {"EntradasAcimaDoMaximo",
     [](CargaPendente& c) {
         const Maximos m{c.maiorCodigo(c.p.IBDBanco), c.maiorCodigo(c.p.IBDAnexos)};
         c.carga(m.registros, m.anexos);
         c.enfileirar(c.p.IBDBanco, "F");  // changes made after the load was prepared
         c.enfileirar(c.p.IBDAnexos, "0");
         return m;
     },
     true, true},
    {"FilasVazias",
     [](CargaPendente& c) {
         c.executar(c.p.IBDBanco, "DELETE FROM VELTRAX_FILA");
         c.executar(c.p.IBDAnexos, "DELETE FROM VELTRAX_FILA");
         c.carga(0, 0);
         return Maximos{0, 0};
     },
     true, true},
    // A load started again after an interrupted one: its own row counts,
    // not the older one whose entries the new preparation replaced.
    {"ACargaMaisRecenteDecide",
     [](CargaPendente& c) {
         c.carga(c.maiorCodigo(c.p.IBDBanco), c.maiorCodigo(c.p.IBDAnexos));
         const auto nova = c.enfileirar(c.p.IBDBanco, "F");
         c.carga(nova, c.maiorCodigo(c.p.IBDAnexos));
         return Maximos{};
     },
     false, false},
};

class VerificarCargaInicialTest : public testing::TestWithParam<Caso> {};

TEST_P(VerificarCargaInicialTest, DecidesAndRecords) {
    CargaPendente c;
    const Caso& caso = GetParam();
    const Maximos maximos = caso.preparar(c);
    EXPECT_EQ(cargainicial::VerificarCargaInicial(c.p), caso.concluida);
    if (caso.registra) {
        EXPECT_EQ(c.marca(), "T");
        EXPECT_EQ(c.cargaFim(), maximos);
        EXPECT_EQ(c.p.tela.LCargaInicial, "OK");
    } else {
        EXPECT_EQ(c.marca(), caso.concluida ? "T" : "F");
        EXPECT_EQ(c.cargaFim(), std::nullopt);
        EXPECT_EQ(c.p.tela.LCargaInicial, "Pendente");
    }
    // Once recorded, the next check answers at once without a second row.
    if (caso.concluida) {
        EXPECT_TRUE(cargainicial::VerificarCargaInicial(c.p));
        EXPECT_EQ(c.cargaFim().has_value(), caso.registra);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, VerificarCargaInicialTest, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

TEST(VerificarCargaInicial, AnErrorWhileRecordingIsFalseAndWhatWasCommittedStays) {
    CargaPendente c;
    c.carga(c.maiorCodigo(c.p.IBDBanco), c.maiorCodigo(c.p.IBDAnexos));
    c.executar(c.p.IBDBanco,
               "CREATE TRIGGER RECUSA_CARGA_FIM FOR VELTRAX_SINCRONIZACAO ACTIVE BEFORE INSERT POSITION 10 AS "
               "DECLARE X INTEGER; BEGIN IF (NEW.VERSAO = 'CARGA_FIM') THEN X = 1 / 0; END");
    EXPECT_FALSE(cargainicial::VerificarCargaInicial(c.p));
    EXPECT_EQ(c.marca(), "T");  // committed before the row failed
    EXPECT_EQ(c.cargaFim(), std::nullopt);
    EXPECT_EQ(c.p.tela.LCargaInicial, "Pendente");
}

TEST(VerificarCargaInicial, AnErrorWhileReadingReachesTheCallerAndRecordsNothing) {
    CargaPendente c;
    c.carga(c.maiorCodigo(c.p.IBDBanco), c.maiorCodigo(c.p.IBDAnexos));
    c.p.IBDAnexos.close();
    EXPECT_ANY_THROW(cargainicial::VerificarCargaInicial(c.p));
    EXPECT_EQ(c.marca(), "F");
    EXPECT_EQ(c.cargaFim(), std::nullopt);
}

// A load whose last entries were sent by a later run is recorded by the next
// start of the program.
TEST(VerificarCargaInicial, StartUpRecordsACompletedLoad) {
    PastaProgramaTeste programa;
    DialogosGravados dialogos;
    {
        app::TFPrincipal antes{programa.ambiente(dialogos)};
        inicio::FormCreate(antes, {});
        for (auto* banco : {&antes.IBDBanco, &antes.IBDAnexos}) {
            banco->executeImmediate("UPDATE VELTRAX_FILA SET ENVIADO = 'T'");
            banco->commitRetaining();
        }
        antes.IBDBanco.executeImmediate("UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'F'");
        antes.IBDBanco.executeImmediate(
            "INSERT INTO VELTRAX_SINCRONIZACAO (VERSAO, REGISTROS, ANEXOS) VALUES ('CARGA', 5, 3)");
        antes.IBDBanco.commitRetaining();
    }
    app::TFPrincipal p{programa.ambiente(dialogos)};
    inicio::FormCreate(p, {});
    EXPECT_EQ(p.tela.LCargaInicial, "OK");
    db::Statement q(p.IBDBanco, "SELECT V.REGISTROS, V.ANEXOS, C.VELTRAX_CARGA_INICIAL FROM VELTRAX_SINCRONIZACAO V "
                                "CROSS JOIN CORRETORA C WHERE V.VERSAO = 'CARGA_FIM'");
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.field(0u).asInt64(), 5);
    EXPECT_EQ(q.field(1u).asInt64(), 3);
    EXPECT_EQ(q.field(2u).asText(), "T");
}

}  // namespace
