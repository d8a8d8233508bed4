// The broker and user documents of the initial load, against a copy of the
// stand-in, with a recording transmitter that takes what it finds in the
// queue folder.
#include "initialload/DocumentosCarga.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/ConexaoBancos.h"
#include "export/Descriptografar.h"
#include "support/BancosTeste.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using cargainicial::ContextoDocumentosCarga;
using testsupport::readFile;

std::string Crlf(const std::string& texto) {
    std::string r;
    for (char c : texto) r += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return r;
}

// Hex literal of raw bytes, as a text of the database's character set.
std::string TextoDeBytes(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return "CAST(X'" + hex + "' AS VARCHAR(15) CHARACTER SET ISO8859_1)";
}

class DocumentosCargaTest : public testing::Test {
protected:
    // One transmitter run: the documents it found, by name.
    using Remessa = std::map<std::string, std::string>;

    DocumentosCargaTest() : bancos(testsupport::CopiarBancosModelo(dir.path() / "bancos")) {
        fs::create_directories(dir.path() / "fila");
        fs::create_directories(dir.path() / "json");
        dados.open(bancos.nomeDados, app::ParametrosConexaoHost());
        ctx.banco = &dados;
        ctx.versao = "5.10.02";
        ctx.numSer = "123456";
        ctx.pastaFila = (dir.path() / "fila").string() + "/";
        ctx.pastaJson = (dir.path() / "json").string() + "/";
        ctx.gravarLog = [this](const std::string& m) { logs.push_back(m); };
        // Delivers (removes) what the queue folder holds, except on the runs
        // listed in `falhas` (counted from 1), which deliver nothing.
        ctx.enviarArquivosFila = [this] {
            ++execucoes;
            Remessa remessa;
            for (const auto& e : fs::directory_iterator(dir.path() / "fila"))
                remessa[e.path().filename().string()] = readFile(e.path());
            remessas.push_back(remessa);
            if (falhas.count(execucoes)) return false;
            for (const auto& [nome, conteudo] : remessa) fs::remove(dir.path() / "fila" / nome);
            return true;
        };
    }

    void executar(const std::string& sql) {
        dados.executeImmediate(sql);
        dados.commitRetaining();
    }

    std::vector<std::string> nomes(const Remessa& r) {
        std::vector<std::string> v;
        for (const auto& [nome, conteudo] : r) v.push_back(nome);
        return v;
    }

    testsupport::TempDir dir;
    hostdb::BancosHost bancos;
    db::Connection dados;
    ContextoDocumentosCarga ctx;
    std::vector<std::string> logs;
    std::vector<Remessa> remessas;
    std::map<int, bool> falhas;
    int execucoes = 0;
};

TEST_F(DocumentosCargaTest, BrokerDocumentUnscramblesItsSecretsAndKeepsEveryColumnInOrder) {
    // A password with a leading blank and characters that need escaping:
    // unscrambled, not trimmed.
    const std::string senha = " S/per\"24";
    const std::string embaralhada = exportacao::Criptografar(senha, exportacao::kChaveHost);
    ASSERT_EQ(embaralhada.find('\0'), std::string::npos);
    executar("UPDATE CORRETORA SET SENHASUPER = " + TextoDeBytes(embaralhada) + ", CIDADE = 'null' WHERE CHAVE = 1");

    ASSERT_TRUE(cargainicial::EnviarJsonCorretora(ctx, true));
    const std::string esperado = Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"CORRETORA",
  "operacao":"A",
  "razaosocial":"Corretora Exemplo de Seguros Ltda",
  "senhasuper":" S\/per\"24",
  "numeroserie":"123456",
  "nomefantasia":"Exemplo Seguros",
  "veltrax_enviar":"T",
  "endereco":"Avenida Paulista, 1.000 – conj. 12",
  "cep":1310100,
  "cidade":"null",
  "estado":"SP",
  "fone1":"(11) 3251-4400",
  "fone2":"(11) 98765-4321",
  "fax":null,
  "dtinst":"2009-03-16T00:00:00-0300",
  "tipo":"J",
  "cod_susep":"202012345",
  "email":"contato@corretoraexemplo.com.br",
  "veltrax_carga_inicial":"T",
  "anexos_s3":"F"
}
)");
    ASSERT_EQ(remessas.size(), 1u);
    EXPECT_EQ(remessas[0], (Remessa{{"CORRETORA_1.json", esperado}}));
    EXPECT_EQ(readFile(dir.path() / "json" / "CORRETORA_1.json"), esperado);
    EXPECT_TRUE(logs.empty());
}

TEST_F(DocumentosCargaTest, NullScrambledColumnIsAnEmptyTextAndOtherNullsAreNull) {
    executar("UPDATE CORRETORA SET NOMEFANTASIA = NULL, ENDERECO = NULL WHERE CHAVE = 1");
    ASSERT_TRUE(cargainicial::EnviarJsonCorretora(ctx, false));
    ASSERT_EQ(remessas.size(), 1u);
    const std::string texto = remessas[0]["CORRETORA_1.json"];
    EXPECT_NE(texto.find("\r\n  \"nomefantasia\":\"\",\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\r\n  \"endereco\":null,\r\n"), std::string::npos) << texto;
    EXPECT_TRUE(fs::is_empty(dir.path() / "json"));  // no copy asked for
}

TEST_F(DocumentosCargaTest, BrokerWithoutRowOrNotWrittenOrNotTransmittedIsFalse) {
    // Not transmitted: the folder still holds the document afterwards.
    falhas[1] = true;
    EXPECT_FALSE(cargainicial::EnviarJsonCorretora(ctx, false));
    EXPECT_EQ(logs, (std::vector<std::string>{cargainicial::kLogProblemaTransmitir}));
    EXPECT_TRUE(fs::exists(dir.path() / "fila" / "CORRETORA_1.json"));

    // Not written: the json folder is gone; nothing reaches the queue folder
    // or the transmitter.
    fs::remove_all(dir.path() / "fila");
    fs::create_directories(dir.path() / "fila");
    fs::remove_all(dir.path() / "json");
    logs.clear();
    EXPECT_FALSE(cargainicial::EnviarJsonCorretora(ctx, true));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind(cargainicial::kLogErroGerar, 0), 0u) << logs[0];
    EXPECT_NE(logs[0].find("CORRETORA_1.json"), std::string::npos) << logs[0];
    EXPECT_TRUE(fs::is_empty(dir.path() / "fila"));
    EXPECT_EQ(execucoes, 1);

    // No broker row: false, nothing logged, nothing written.
    logs.clear();
    executar("DELETE FROM CORRETORA");
    EXPECT_FALSE(cargainicial::EnviarJsonCorretora(ctx, false));
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(fs::is_empty(dir.path() / "fila"));
    EXPECT_EQ(execucoes, 1);
}

TEST_F(DocumentosCargaTest, UsersOfBranchesOneTwoAndFiveAreSentOneByOneInOrder) {
    // The stand-in's branches are 1, 2 and 5.
    ASSERT_TRUE(cargainicial::EnviarJsonUsuarios(ctx, true));
    ASSERT_EQ(remessas.size(), 4u);
    const std::vector<std::string> esperados = {"USUARIO_LUMETRA_0.json", "USUARIO_LUMETRA_1.json",
                                                "USUARIO_LUMETRA_2.json", "USUARIO_LUMETRA_5.json"};
    for (size_t i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(nomes(remessas[i]), (std::vector<std::string>{esperados[i]})) << i;
        EXPECT_EQ(readFile(dir.path() / "json" / esperados[i]), remessas[i][esperados[i]]) << i;
    }
    EXPECT_EQ(remessas[0]["USUARIO_LUMETRA_0.json"], Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"USUARIOS",
  "operacao":"A",
  "chave":"123456;9000",
  "codigo":"9000",
  "nome":"lumetra_geral",
  "nomecompleto":"lumetra_geral",
  "filial_acesso":null,
  "email":"123456@veltrax.com.br",
  "senha":"m4zt8qhc",
  "ativo":"T",
  "permissao_veltrax":"T",
  "permissao_ver_comissoes":"T"
}
)"));
    EXPECT_EQ(remessas[3]["USUARIO_LUMETRA_5.json"], Crlf(R"({
  "versao":"5.10.02",
  "numser":"123456",
  "model":"USUARIOS",
  "operacao":"A",
  "chave":"123456;9005",
  "codigo":"9005",
  "nome":"lumetra_filial_5",
  "nomecompleto":"lumetra_filial_5",
  "filial_acesso":5,
  "email":"123456_fl5@veltrax.com.br",
  "senha":"m4zt8qhc",
  "ativo":"T",
  "permissao_veltrax":"T",
  "permissao_ver_comissoes":"T"
}
)"));
    EXPECT_NE(remessas[1]["USUARIO_LUMETRA_1.json"].find("\"codigo\":\"9001\",\r\n"), std::string::npos);
    EXPECT_NE(remessas[2]["USUARIO_LUMETRA_2.json"].find("\"filial_acesso\":2,\r\n"), std::string::npos);
    EXPECT_TRUE(logs.empty());
}

TEST_F(DocumentosCargaTest, ASingleBranchGetsOnlyTheGeneralUser) {
    executar("DELETE FROM FILIAIS WHERE CODIGO <> 5");
    ASSERT_TRUE(cargainicial::EnviarJsonUsuarios(ctx, false));
    ASSERT_EQ(remessas.size(), 1u);
    EXPECT_EQ(nomes(remessas[0]), (std::vector<std::string>{"USUARIO_LUMETRA_0.json"}));
}

TEST_F(DocumentosCargaTest, ASecondUserNotTransmittedDoesNotStopTheThird) {
    executar("DELETE FROM FILIAIS WHERE CODIGO = 5");  // branches 1 and 2: three users
    falhas[2] = true;
    EXPECT_TRUE(cargainicial::EnviarJsonUsuarios(ctx, false));
    ASSERT_EQ(remessas.size(), 3u);
    EXPECT_EQ(nomes(remessas[1]), (std::vector<std::string>{"USUARIO_LUMETRA_1.json"}));
    // The third run finds the undelivered second beside the third and takes both.
    EXPECT_EQ(nomes(remessas[2]), (std::vector<std::string>{"USUARIO_LUMETRA_1.json", "USUARIO_LUMETRA_2.json"}));
    EXPECT_EQ(logs, (std::vector<std::string>{cargainicial::kLogProblemaTransmitir}));
    EXPECT_TRUE(fs::is_empty(dir.path() / "fila"));

    // None transmitted: false.
    remessas.clear();
    logs.clear();
    execucoes = 0;
    falhas = {{1, true}, {2, true}, {3, true}};
    EXPECT_FALSE(cargainicial::EnviarJsonUsuarios(ctx, false));
    EXPECT_EQ(remessas.size(), 3u);
    EXPECT_EQ(logs.size(), 3u);
}

TEST_F(DocumentosCargaTest, AUserDocumentThatCannotBeWrittenEndsTheSeries) {
    // The first transmission takes the queue folder away: the folder is not
    // found empty (a missing folder never is), and the second document
    // cannot be written, which ends the series.
    ctx.enviarArquivosFila = [this] {
        ++execucoes;
        fs::remove_all(dir.path() / "fila");
        return true;
    };
    EXPECT_FALSE(cargainicial::EnviarJsonUsuarios(ctx, false));
    EXPECT_EQ(execucoes, 1);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0], cargainicial::kLogProblemaTransmitir);
    EXPECT_EQ(logs[1].rfind(cargainicial::kLogErroGerar, 0), 0u) << logs[1];
    EXPECT_NE(logs[1].find("USUARIO_LUMETRA_1.json"), std::string::npos) << logs[1];

    // Written and transmitted first, then the json folder goes: true, and
    // the series ends at the document that could not be written.
    fs::create_directories(dir.path() / "fila");
    logs.clear();
    execucoes = 0;
    ctx.enviarArquivosFila = [this] {
        ++execucoes;
        for (const auto& e : fs::directory_iterator(dir.path() / "fila")) fs::remove(e.path());
        fs::remove_all(dir.path() / "json");
        return true;
    };
    EXPECT_TRUE(cargainicial::EnviarJsonUsuarios(ctx, true));
    EXPECT_EQ(execucoes, 1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind(cargainicial::kLogErroGerar, 0), 0u) << logs[0];
    EXPECT_TRUE(fs::is_empty(dir.path() / "fila"));  // the second never reached the queue folder
}

}  // namespace
