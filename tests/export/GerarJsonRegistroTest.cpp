// The record export end to end on a copy of the stand-in: envelope,
// deletions, table rules, attachment entries, the record query written in
// test mode, failures, and the document files.
#include "export/GerarJsonRegistro.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "db/DbError.h"
#include "db/Statement.h"
#include "export/ConsultaRegistro.h"
#include "export/Descriptografar.h"
#include "support/ExportacaoTeste.h"

namespace {

using exportacao::EntradaFila;
using testing::HasSubstr;
using testsupport::Crlf;
namespace fs = std::filesystem;

// Hex literal of raw bytes, as a text of the database's character set.
std::string TextoDeBytes(const std::string& bytes, int tamanho) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return "CAST(X'" + hex + "' AS VARCHAR(" + std::to_string(tamanho) + ") CHARACTER SET ISO8859_1)";
}

// Runs the test body in a fresh current directory and restores the old one.
class DiretorioAtual {
public:
    explicit DiretorioAtual(const fs::path& novo) : antigo_(fs::current_path()) { fs::current_path(novo); }
    ~DiretorioAtual() { fs::current_path(antigo_); }

private:
    fs::path antigo_;
};

class GerarJsonRegistroTest : public testsupport::ExportacaoTeste {};

// ---------------------------------------------------------------------------
// Deletions: the envelope alone, no record query.

TEST_F(GerarJsonRegistroTest, DeletionIsTheEnvelopeAloneAndRunsNoQuery) {
    struct Caso {
        const char* tabela;
        std::string chave;
        std::int32_t codigo;
        const char* documento;
    };
    const Caso casos[] = {
        {"CLIENTES", "1;25", 4711,
         R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"CLIENTES",
  "operacao":"D",
  "chave":"123456;1;25",
  "id":4711
})"},
        // No such table, a key the table could not have: nothing is looked up.
        // Envelope values are taken as they are, blanks and all.
        {"TABELA_QUE_NAO_EXISTE", " 7 ;", -3,
         R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"TABELA_QUE_NAO_EXISTE",
  "operacao":"D",
  "chave":"123456; 7 ;",
  "id":-3
})"},
    };
    testsupport::TempDir cwd;
    DiretorioAtual guarda(cwd.path());
    ctx.modoTeste = true;
    for (const Caso& c : casos) {
        EntradaFila e = Entrada(c.tabela, c.chave, "D", c.codigo);
        EXPECT_EQ(Gerar(e), Crlf(c.documento)) << c.tabela;
        EXPECT_EQ(ArquivoNaFila(e), Crlf(c.documento) + "\r\n") << c.tabela;
    }
    EXPECT_EQ(Arquivos(pastaFila),
              (std::vector<std::string>{"CLIENTES_1;25_4711.json", "TABELA_QUE_NAO_EXISTE_ 7 ;_-3.json"}));
    // No record query was built.
    EXPECT_FALSE(fs::exists(cwd.path() / "SQL_GERAR_JSON.SQL"));
}

TEST_F(GerarJsonRegistroTest, OnlyAnUpperCaseDIsADeletion) {
    // "d" is an update of a table that does not exist: the record query runs
    // and the database rejects it.
    std::string falha = Falha(Entrada("TABELA_QUE_NAO_EXISTE", "1", "d"));
    EXPECT_FALSE(falha.empty());
    EXPECT_NE(falha, exportacao::kErroMontarSql);
    EXPECT_TRUE(Arquivos(pastaFila).empty());
}

// ---------------------------------------------------------------------------
// Table rules.

TEST_F(GerarJsonRegistroTest, UserPasswordIsUnscrambledAndNeverNull) {
    // Blanks, a tab, a control character and a slash: none is trimmed or
    // removed, unlike an ordinary text column.
    const std::string senha = std::string(" S\xE9\t\x01/1 ");  // Windows-1252 bytes
    const std::string embaralhada = exportacao::Criptografar(senha, exportacao::kChaveHost);
    ASSERT_EQ(embaralhada.find('\0'), std::string::npos);
    Inserir({
        "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, FILIAL_ACESSO, EMAIL, SENHA) VALUES "
        "(90, 'TESTE', 'Usuário de Teste', 7, NULL, " + TextoDeBytes(embaralhada, 15) + ")",
        "INSERT INTO USUARIOS_PERMISSOES (CODUSU, CODPROG, PERMISSAO) VALUES (90, 9, 'T')",
        "INSERT INTO USUARIOS_PERMISSOES (CODUSU, CODPROG, PERMISSAO) VALUES (90, 91, 'F')",
        "INSERT INTO USUARIOS_PERMISSOES (CODUSU, CODPROG, PERMISSAO) VALUES (90, 1, 'T')",
        "INSERT INTO USUARIOS (CODIGO, NOME, SENHA, ATIVO) VALUES (91, 'SEMSENHA', NULL, 'F')",
    });

    EntradaFila com = Entrada("USUARIOS", "90", "U", 11);
    EXPECT_EQ(Gerar(com), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"USUARIOS",
  "operacao":"U",
  "chave":"123456;90",
  "id":11,
  "codigo":90,
  "nome":"TESTE",
  "nomecompleto":"Usuário de Teste",
  "filial_acesso":7,
  "email":null,
  "senha":" Sé\t\u0001\/1 ",
  "ativo":"T",
  "permissao_veltrax":"T",
  "permissao_ver_comissoes":"F"
})"));

    EntradaFila sem = Entrada("USUARIOS", "91", "I", 12);
    const std::string esperado = Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"USUARIOS",
  "operacao":"I",
  "chave":"123456;91",
  "id":12,
  "codigo":91,
  "nome":"SEMSENHA",
  "nomecompleto":null,
  "filial_acesso":null,
  "email":null,
  "senha":"",
  "ativo":"F",
  "permissao_veltrax":null,
  "permissao_ver_comissoes":null
})");
    EXPECT_EQ(Gerar(sem), esperado);
    EXPECT_EQ(ArquivoNaFila(sem), esperado + "\r\n");
}

TEST_F(GerarJsonRegistroTest, BrokerContactGoesThroughItsTemplate) {
    Inserir({
        "INSERT INTO TIPOS_CONTATO_CORRETORA (CODIGO, DESCRICAO) VALUES (90, 'Oficina / funilaria')",
        "INSERT INTO CONTATOS_CORRETORA (CODIGO, NOME, TIPO_CONTATO, CODCIA, CARGO, FONE, CELULAR, EMAIL, "
        "DTNASC, OBSERVACAO) VALUES (90, '  Oficina do Zé  ', 90, NULL, NULL, '(11) 5555-0000', NULL, "
        "'ze@oficina.com.br', DATE '1970-05-31', 'Linha 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Linha 2')",
        // A contact whose type is missing still has its row.
        "INSERT INTO CONTATOS_CORRETORA (CODIGO, NOME, TIPO_CONTATO) VALUES (91, 'Sem tipo', 99)",
    });
    EXPECT_EQ(Gerar(Entrada("CONTATOS_CORRETORA", "90")), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"CONTATOS_CORRETORA",
  "operacao":"U",
  "chave":"123456;90",
  "id":4711,
  "codigo":90,
  "nome":"Oficina do Zé",
  "tipo_contato":90,
  "codcia":null,
  "cargo":null,
  "fone":"(11) 5555-0000",
  "celular":null,
  "email":"ze@oficina.com.br",
  "dtnasc":"1970-05-31T00:00:00-0300",
  "observacao":"Linha 1\r\nLinha 2",
  "tipo_contato_txt":"Oficina \/ funilaria"
})"));
    EXPECT_EQ(Gerar(Entrada("CONTATOS_CORRETORA", "91")), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"CONTATOS_CORRETORA",
  "operacao":"U",
  "chave":"123456;91",
  "id":4711,
  "codigo":91,
  "nome":"Sem tipo",
  "tipo_contato":99,
  "codcia":null,
  "cargo":null,
  "fone":null,
  "celular":null,
  "email":null,
  "dtnasc":null,
  "observacao":null,
  "tipo_contato_txt":null
})"));
}

TEST_F(GerarJsonRegistroTest, TextThatLooksLikeANullOrANumberStaysAString) {
    // Resolving the markers by replacing text would turn the first two into
    // the literal null and strip quotes from the next two.
    Inserir({
        "INSERT INTO FILIAIS (CODIGO, ABREVIATURA, NOME, CNPJ, ENDERECO, CIDADE, ESTADO, ATIVA) "
        "VALUES (8, 'null', 'NULL', '#$5', '7#$', 'Null', NULL, 'T')",
        "INSERT INTO PARAMETROS (CODIGO, CAMINHO_BASE_ANEXOS, CAMINHO_BACKUP, DIAS_AVISO_RENOVACAO, "
        "PERC_IOF_PADRAO) VALUES (2, '\"null\"', '#$10.50#$', 30, 10.5)",
    });
    EXPECT_EQ(Gerar(Entrada("FILIAIS", "8", "I", 1)), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"FILIAIS",
  "operacao":"I",
  "chave":"123456;8",
  "id":1,
  "codigo":8,
  "abreviatura":"null",
  "nome":"NULL",
  "cnpj":"#$5",
  "endereco":"7#$",
  "cidade":"Null",
  "estado":null,
  "ativa":"T"
})"));
    EXPECT_EQ(Gerar(Entrada("PARAMETROS", "2", "U", 2)), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"PARAMETROS",
  "operacao":"U",
  "chave":"123456;2",
  "id":2,
  "codigo":2,
  "caminho_base_anexos":"\"null\"",
  "caminho_backup":"#$10.50#$",
  "dias_aviso_renovacao":30,
  "perc_iof_padrao":10.50
})"));
}

TEST_F(GerarJsonRegistroTest, AnyOtherTableIsItsColumnsOnly) {
    Inserir({
        "CREATE TABLE VALORES_TESTE (CODIGO INTEGER NOT NULL PRIMARY KEY, N4 NUMERIC(18,4), D DOUBLE PRECISION, "
        "B BOOLEAN, G BIGINT, H TIME, BIN BLOB SUB_TYPE 0)",
    });
    Inserir({
        // Exact halves far from zero are still rounded away from it.
        "INSERT INTO VALORES_TESTE VALUES (1, 1000000000000.125, -8796093022208.625, FALSE, 3000000000, "
        "TIME '14:07:09', X'20410942')",
        "INSERT INTO VALORES_TESTE (CODIGO, N4, D) VALUES (2, -0.125, 0.125)",
    });
    EXPECT_EQ(Gerar(Entrada("VALORES_TESTE", "1")), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"VALORES_TESTE",
  "operacao":"U",
  "chave":"123456;1",
  "id":4711,
  "codigo":1,
  "n4":1000000000000.13,
  "d":-8796093022208.63,
  "b":false,
  "g":-1294967296,
  "h":"1899-12-30T00:00:00-0300",
  "bin":"AB"
})"));
    EXPECT_EQ(Gerar(Entrada("VALORES_TESTE", "2")), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"VALORES_TESTE",
  "operacao":"U",
  "chave":"123456;2",
  "id":4711,
  "codigo":2,
  "n4":-0.13,
  "d":0.13,
  "b":null,
  "g":null,
  "h":null,
  "bin":null
})"));
}

// ---------------------------------------------------------------------------
// Attachments.

class AnexoTest : public GerarJsonRegistroTest {
protected:
    AnexoTest() {
        Inserir(anexos, {
            // The name is trimmed, not cleaned like an ordinary column.
            Linha(1, "'  Apólice' || ASCII_CHAR(1) || '500.pdf '", "' .pdf'",
                  "'  https://veltrax-anexos.s3.amazonaws.com/123456/DOCUMENTOS_ANEXOS/7;500;1.pdf  '"),
            Linha(2, "'a.pdf'", "'.pdf'", "'ANEXO INVÁLIDO. Arquivo vazio (0KB).'"),
            Linha(3, "'b.pdf'", "'.pdf'", "'  ANEXO INVÁLIDO. Arquivo com tamanho superior a 5MB.'"),
            Linha(4, "'c.pdf'", "'.pdf'", "'PROBLEMA NO UPLOAD DO ANEXO. Possível erro no formato do arquivo. '"),
            Linha(5, "'d.pdf'", "'.pdf'", "''"),
            Linha(6, "'e.pdf'", "'.pdf'", "NULL"),
            Linha(7, "'f.pdf'", "'.pdf'", "'   '"),
            Linha(8, "NULL", "NULL", "'https://b/8'"),
        });
    }

    static std::string Linha(int codigo, const std::string& nome, const std::string& tipo, const std::string& url) {
        return "INSERT INTO DOCUMENTOS_ANEXOS (CODFIL, NOSNUM, CODIGO, NOME, TIPO, URL, DESCRICAO, IMAGEM) "
               "VALUES (7, 500, " + std::to_string(codigo) + ", " + nome + ", " + tipo + ", " + url +
               ", 'não vai no documento', X'255044462D')";
    }
};

TEST_F(AnexoTest, WithAnexosS3TheRowCarriesTheUrl) {
    ctx.anexosS3 = true;
    EntradaFila e = EntradaAnexos("DOCUMENTOS_ANEXOS", "7;500;1", "I", 31);
    const std::string esperado = Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"DOCUMENTOS_ANEXOS",
  "operacao":"I",
  "chave":"123456;7;500;1",
  "id":31,
  "url":"https:\/\/veltrax-anexos.s3.amazonaws.com\/123456\/DOCUMENTOS_ANEXOS\/7;500;1.pdf",
  "nome":"Apólice\u0001500.pdf",
  "tipo":".pdf"
})");
    EXPECT_EQ(Gerar(e), esperado);
    EXPECT_EQ(ArquivoNaFila(e), esperado + "\r\n");

    // A NULL name and type are empty strings: they are always strings.
    EXPECT_EQ(Gerar(EntradaAnexos("DOCUMENTOS_ANEXOS", "7;500;8", "U", 38)), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"DOCUMENTOS_ANEXOS",
  "operacao":"U",
  "chave":"123456;7;500;8",
  "id":38,
  "url":"https:\/\/b\/8",
  "nome":"",
  "tipo":""
})"));
}

TEST_F(AnexoTest, WithAnexosS3ARefusalInTheUrlFailsTheEntryAndAnEmptyUrlProducesNothing) {
    ctx.anexosS3 = true;
    struct Caso {
        const char* chave;
        std::optional<std::string> falha;  // none: no document, no failure
    };
    const Caso casos[] = {
        {"7;500;2", std::string(exportacao::kAnexoVazio)},
        {"7;500;3", std::string(exportacao::kAnexoGrande)},
        {"7;500;4", std::string(exportacao::kProblemaUpload)},
        {"7;500;5", std::nullopt},  // ''
        {"7;500;6", std::nullopt},  // NULL
        {"7;500;7", std::nullopt},  // blanks only
    };
    for (const Caso& c : casos) {
        EntradaFila e = EntradaAnexos("DOCUMENTOS_ANEXOS", c.chave);
        if (c.falha) {
            EXPECT_EQ(Falha(e), *c.falha) << c.chave;
        } else {
            EXPECT_EQ(Gerar(e), "") << c.chave;
        }
    }
    EXPECT_TRUE(Arquivos(pastaFila).empty());
    // The statement of a refused row is usable again for the next entry.
    EXPECT_FALSE(Gerar(EntradaAnexos("DOCUMENTOS_ANEXOS", "7;500;1")).empty());
}

TEST_F(AnexoTest, WithoutAnexosS3AndWithoutUploadThereIsNoDocument) {
    ctx.anexosS3 = false;
    EXPECT_EQ(Gerar(EntradaAnexos("DOCUMENTOS_ANEXOS", "7;500;1")), "");
    EXPECT_TRUE(Arquivos(pastaFila).empty());
}

TEST_F(AnexoTest, WithoutAnexosS3TheUploadGivesTheUrl) {
    ctx.anexosS3 = false;
    std::string resposta;
    std::string imagemVista, tipoVisto;
    ctx.enviarAnexo = [&](const EntradaFila& e, db::Statement& registro) {
        EXPECT_EQ(e.chave, "7;500;8");
        imagemVista = registro.field("IMAGEM").asBytes();
        tipoVisto = registro.field("TIPO").asText();
        return resposta;
    };
    EntradaFila e = EntradaAnexos("DOCUMENTOS_ANEXOS", "7;500;8", "U", 5);

    // The row's own URL column is not read; the upload's answer is trimmed.
    resposta = " https://veltrax-anexos.s3.amazonaws.com/8.pdf\r\n";
    EXPECT_EQ(Gerar(e), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"DOCUMENTOS_ANEXOS",
  "operacao":"U",
  "chave":"123456;7;500;8",
  "id":5,
  "url":"https:\/\/veltrax-anexos.s3.amazonaws.com\/8.pdf",
  "nome":"",
  "tipo":""
})"));
    EXPECT_EQ(imagemVista, "%PDF-");
    EXPECT_EQ(tipoVisto, "");

    fs::remove(pastaFila / "DOCUMENTOS_ANEXOS_7;500;8_5.json");
    resposta = exportacao::kAnexoGrande;
    EXPECT_EQ(Falha(e), exportacao::kAnexoGrande);
    resposta = "";  // the upload failed and said why in the run log
    EXPECT_EQ(Gerar(e), "");
    EXPECT_TRUE(Arquivos(pastaFila).empty());
}

TEST_F(GerarJsonRegistroTest, ImagesTableOfTheDataDatabaseIsAnAttachment) {
    ctx.anexosS3 = true;
    Inserir({
        "INSERT INTO DOCUMENTOS_IMAGENS (CODFIL, NOSNUM, CODIGO, NOME, TIPO, URL, DATAHORA, CODUSU, IMAGEM) "
        "VALUES (7, 500, 1, 'Vistoria prévia – frente.jpg', '.jpg', 'https://b/i/7;500;1.jpg', "
        "TIMESTAMP '2024-02-01 10:00:00', 1, X'FFD8FFD9')",
    });
    EntradaFila e = Entrada("DOCUMENTOS_IMAGENS", "7;500;1", "I", 77);
    EXPECT_EQ(Gerar(e), Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"DOCUMENTOS_IMAGENS",
  "operacao":"I",
  "chave":"123456;7;500;1",
  "id":77,
  "url":"https:\/\/b\/i\/7;500;1.jpg",
  "nome":"Vistoria prévia – frente.jpg",
  "tipo":".jpg"
})"));
    // Without the object storage switch and without an upload: nothing.
    ctx.anexosS3 = false;
    fs::remove(pastaFila / "DOCUMENTOS_IMAGENS_7;500;1_77.json");
    EXPECT_EQ(Gerar(e), "");
    EXPECT_TRUE(Arquivos(pastaFila).empty());
}

// ---------------------------------------------------------------------------
// Failures.

TEST_F(GerarJsonRegistroTest, FailuresCarryTheirMessage) {
    Inserir({
        "INSERT INTO DOCUMENTOS (CODFIL, NOSNUM, TIPDOC, CODCLI, CODRAM, CODCIA) VALUES (7, 600, 'A', 1, 1, 1)",
        "CREATE TABLE FOTOS_IMAGENS (CODIGO INTEGER NOT NULL PRIMARY KEY, URL VARCHAR(100), IMAGEM BLOB)",
    });
    Inserir({"INSERT INTO FOTOS_IMAGENS (CODIGO, URL) VALUES (1, 'https://b/f')"});
    ctx.anexosS3 = true;
    struct Caso {
        const char* tabela;
        const char* chave;
        const char* mensagem;      // exact, or
        const char* trechoBanco;   // a part of the database's message
    };
    const Caso casos[] = {
        {"CLIENTES", "7;999999", exportacao::kRegistroNaoEncontrado, nullptr},
        {"CLIENTES", "7", exportacao::kErroMontarSql, nullptr},
        {"CLIENTES", "", exportacao::kErroMontarSql, nullptr},
        {"DOCUMENTOS", "7", exportacao::kErroMontarSql, nullptr},
        // The record query succeeds ('600 ' is 600 to the database), the
        // composition's integer conversion does not.
        {"DOCUMENTOS", "7;600 ", "'600 ' is not a valid integer value", nullptr},
        // Not in the catalogue as spelled: the condition is empty and the
        // query ends in "WHERE ".
        {"clientes", "1;1", nullptr, "Unexpected end of command"},
        {"usuarios", "1", nullptr, "Unexpected end of command"},
        // Its template already has a WHERE clause.
        {"AUTOMOVEL", "1;1;1", nullptr, "Token unknown"},
        // A key value the database cannot compare with an integer column.
        {"CLIENTES", "7;abc", nullptr, "conversion error from string \"abc\""},
        // An attachment table without NOME.
        {"FOTOS_IMAGENS", "1", nullptr, "NOME"},
    };
    for (const Caso& c : casos) {
        const std::string falha = Falha(Entrada(c.tabela, c.chave));
        if (c.mensagem) EXPECT_EQ(falha, c.mensagem) << c.tabela << " " << c.chave;
        else EXPECT_THAT(falha, HasSubstr(c.trechoBanco)) << c.tabela << " " << c.chave;
    }
    EXPECT_TRUE(Arquivos(pastaFila).empty());
}

// ---------------------------------------------------------------------------
// The record query in test mode.

class ModoTesteTest : public GerarJsonRegistroTest {
protected:
    ModoTesteTest() : guarda(cwd.path()) { ctx.modoTeste = true; }
    std::string Sql() { return testsupport::readFile(cwd.path() / "SQL_GERAR_JSON.SQL"); }

    testsupport::TempDir cwd;
    DiretorioAtual guarda;
};

TEST_F(ModoTesteTest, WritesTheLiteralQueryOfTheEntry) {
    struct Caso {
        const char* tabela;
        const char* chave;
        const char* sql;
    };
    const Caso casos[] = {
        {"CLIENTES", "1;25", "SELECT T.* FROM CLIENTES T\r\nWHERE  T.CODFIL = '1'\r AND  T.CODIGO = '25'\r\n"},
        // Extra values are ignored; quotes inside a value are doubled.
        {"CLIENTES", "1;O'Brien;9", "SELECT T.* FROM CLIENTES T\r\nWHERE  T.CODFIL = '1'\r AND  T.CODIGO = 'O''Brien'\r\n"},
        {"CLIENTES", "1;;25", "SELECT T.* FROM CLIENTES T\r\nWHERE  T.CODFIL = '1'\r AND  T.CODIGO = ''\r\n"},
        {"CONTATOS_CORRETORA", "3",
         "SELECT T.*, C.DESCRICAO TIPO_CONTATO_TXT\r\n"
         "FROM CONTATOS_CORRETORA T\r\n"
         "LEFT JOIN TIPOS_CONTATO_CORRETORA C ON (C.CODIGO = T.TIPO_CONTATO)\r\n"
         "\r\n"
         "WHERE  T.CODIGO = '3'\r\n"},
        // Nine template lines, the last one empty, then one more line break.
        {"USUARIOS", "2",
         "SELECT T.*,\r\n"
         " P9.PERMISSAO PERMISSAO_VELTRAX,\r\n"
         " P91.PERMISSAO PERMISSAO_VER_COMISSOES\r\n"
         "FROM USUARIOS T\r\n"
         "-- PERMISSAO PARA O VELTRAX\r\n"
         "LEFT JOIN USUARIOS_PERMISSOES P9 ON (P9.CODUSU = T.CODIGO AND P9.CODPROG = 9)\r\n"
         "-- PERMISSAO PARA VER COMISSOES NO VELTRAX\r\n"
         "LEFT JOIN USUARIOS_PERMISSOES P91 ON (P91.CODUSU = T.CODIGO AND P91.CODPROG = 91)\r\n"
         "\r\n"
         "\r\n"
         "WHERE  T.CODIGO = '2'\r\n"},
        // The template is found whatever the case; the key columns are not.
        {"contatos_corretora", "3",
         "SELECT T.*, C.DESCRICAO TIPO_CONTATO_TXT\r\n"
         "FROM CONTATOS_CORRETORA T\r\n"
         "LEFT JOIN TIPOS_CONTATO_CORRETORA C ON (C.CODIGO = T.TIPO_CONTATO)\r\n"
         "\r\n"
         "WHERE \r\n"},
        {"clientes", "1;25", "SELECT T.* FROM clientes T\r\nWHERE \r\n"},
        // A name holding quotes finds no key columns (pasted into the
        // catalogue query it would have found every table's).
        {"CLIENTES' OR '1'='1", "1;25", "SELECT T.* FROM CLIENTES' OR '1'='1 T\r\nWHERE \r\n"},
        // Attachment entries look their key columns up in the data database.
        {"DOCUMENTOS_ANEXOS", "7;500;1",
         "SELECT T.* FROM DOCUMENTOS_ANEXOS T\r\nWHERE  T.CODFIL = '7'\r AND  T.NOSNUM = '500'\r AND  T.CODIGO = '1'\r\n"},
    };
    for (const Caso& c : casos) {
        EntradaFila e = Entrada(c.tabela, c.chave);
        if (std::string(c.tabela) == "DOCUMENTOS_ANEXOS") e = EntradaAnexos(c.tabela, c.chave);
        Falha(e);  // whether the row exists does not matter here
        EXPECT_EQ(Sql(), c.sql) << c.tabela << " " << c.chave;
    }
}

TEST_F(ModoTesteTest, AttachmentKeyColumnsComeFromTheDataDatabase) {
    Inserir(anexos, {"CREATE TABLE FOTOS_ANEXOS (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10), "
                     "TIPO VARCHAR(10), URL VARCHAR(100))"});
    Inserir(anexos, {"INSERT INTO FOTOS_ANEXOS VALUES (1, 'f', '.jpg', 'https://b/f')"});
    ctx.anexosS3 = true;
    EXPECT_THAT(Falha(EntradaAnexos("FOTOS_ANEXOS", "1")), HasSubstr("Unexpected end of command"));
    EXPECT_EQ(Sql(), "SELECT T.* FROM FOTOS_ANEXOS T\r\nWHERE \r\n");
}

TEST_F(ModoTesteTest, NothingIsWrittenWhenTheKeyConditionCannotBeBuilt) {
    EXPECT_EQ(Falha(Entrada("CLIENTES", "1")), exportacao::kErroMontarSql);
    EXPECT_FALSE(fs::exists(cwd.path() / "SQL_GERAR_JSON.SQL"));

    // The file keeps the query of the last entry whose condition was built.
    Falha(Entrada("CLIENTES", "1;25"));
    EXPECT_EQ(Falha(Entrada("DOCUMENTOS", "7")), exportacao::kErroMontarSql);
    EXPECT_EQ(Sql(), "SELECT T.* FROM CLIENTES T\r\nWHERE  T.CODFIL = '1'\r AND  T.CODIGO = '25'\r\n");

    // Off: the file is left alone.
    ctx.modoTeste = false;
    Falha(Entrada("CLIENTES", "2;3"));
    EXPECT_EQ(Sql(), "SELECT T.* FROM CLIENTES T\r\nWHERE  T.CODFIL = '1'\r AND  T.CODIGO = '25'\r\n");
}

TEST_F(ModoTesteTest, AQueryFileThatCannotBeWrittenFailsTheEntry) {
    fs::create_directory(cwd.path() / "SQL_GERAR_JSON.SQL");
    const std::string falha = Falha(Entrada("CLIENTES", "1;25"));
    EXPECT_THAT(falha, HasSubstr("SQL_GERAR_JSON.SQL"));
    EXPECT_TRUE(Arquivos(pastaFila).empty());
}

// ---------------------------------------------------------------------------
// Document files.

TEST_F(GerarJsonRegistroTest, CopyGoesToTheJsonFolderToo) {
    const mode_t umaskAntiga = ::umask(022);
    EntradaFila e = Entrada("CLIENTES", "1;25", "D", 9);
    testsupport::writeFile(pastaFila / "CLIENTES_1;25_9.json", "antigo, mais longo que o novo documento ......."
                                                               "................................................"
                                                               "................................................");
    const std::string texto = Gerar(e, true);
    EXPECT_EQ(testsupport::readFile(pastaFila / "CLIENTES_1;25_9.json"), texto + "\r\n");
    EXPECT_EQ(testsupport::readFile(pastaJson / "CLIENTES_1;25_9.json"), texto + "\r\n");

    // Without the flag the json folder is not touched.
    Gerar(Entrada("CLIENTES", "1;26", "D", 10));
    EXPECT_EQ(Arquivos(pastaJson), std::vector<std::string>{"CLIENTES_1;25_9.json"});
    EXPECT_EQ(Arquivos(pastaFila), (std::vector<std::string>{"CLIENTES_1;25_9.json", "CLIENTES_1;26_10.json"}));
    // Nothing is left beside the folders.
    EXPECT_EQ(Arquivos(dir.path()), (std::vector<std::string>{"anexos.fdb", "dados.fdb", "fila", "json"}));
    // Documents carry the broker's data: readable by their owner only.
    for (const auto& f : {pastaFila / "CLIENTES_1;25_9.json", pastaJson / "CLIENTES_1;25_9.json",
                          pastaFila / "CLIENTES_1;26_10.json"})
        EXPECT_EQ(std::filesystem::status(f).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << f;
    ::umask(umaskAntiga);
}

TEST_F(GerarJsonRegistroTest, AFileThatCannotBeWrittenFailsTheEntry) {
    // Tests run as root, so a folder without write permission would not
    // stop them: a queue "folder" that is a regular file does.
    testsupport::writeFile(dir.path() / "arquivo", "x");
    const std::string naoPasta = (dir.path() / "arquivo").string() + "/";
    struct Caso {
        const char* nome;
        std::string chave;
        bool copia;
        std::string pastaFila, pastaJson;
        std::string arquivoNomeado;  // the path the message names
        std::string motivo;
    };
    const std::string fila = ctx.pastaFila, json = ctx.pastaJson;
    const Caso casos[] = {
        {"queue folder unwritable", "1;25", false, naoPasta, json, naoPasta + "CLIENTES_1;25_4711.json",
         std::strerror(ENOTDIR)},
        {"json copy unwritable", "1;25", true, fila, naoPasta, naoPasta + "CLIENTES_1;25_4711.json",
         std::strerror(ENOTDIR)},
        {"slash in the key", "1/25", false, fila, json, fila + "CLIENTES_1/25_4711.json", "separador"},
        {"slash in the key, with copy", "1/25", true, fila, json, json + "CLIENTES_1/25_4711.json", "separador"},
        {"backslash in the key", "1\\25", false, fila, json, fila + "CLIENTES_1\\25_4711.json", "separador"},
        // The NUL is shown, and the message is not cut short at it.
        {"NUL in the key", std::string("1\0" "25", 4), false, fila, json, fila + "CLIENTES_1\\025_4711.json", "nulo"},
        {"dot-dot key", "../../x", false, fila, json, fila + "CLIENTES_../../x_4711.json", "separador"},
    };
    for (const Caso& c : casos) {
        ctx.pastaFila = c.pastaFila;
        ctx.pastaJson = c.pastaJson;
        const std::string falha = Falha(Entrada("CLIENTES", c.chave, "D"), c.copia);
        EXPECT_THAT(falha, HasSubstr("Não foi possível gravar")) << c.nome;
        EXPECT_THAT(falha, HasSubstr(c.arquivoNomeado)) << c.nome;
        EXPECT_THAT(falha, HasSubstr(c.motivo)) << c.nome;
        EXPECT_TRUE(Arquivos(pastaFila).empty()) << c.nome;
        EXPECT_TRUE(Arquivos(pastaJson).empty()) << c.nome;
        // No partial or temporary file anywhere near.
        EXPECT_EQ(Arquivos(dir.path()), (std::vector<std::string>{"anexos.fdb", "arquivo", "dados.fdb", "fila", "json"}))
            << c.nome;
    }
}

}  // namespace
