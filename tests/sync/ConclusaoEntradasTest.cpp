// Finishing queue entries on their own thread and attachment: each entry's
// document reaches its name before its state is committed, a document that
// cannot be finished fails its own entry only, what was handed over is
// finished when the walk leaves, and a lost attachment ends the finishing
// with an error while the entries after it stay pending.
#include "export/ConclusaoEntradas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

#include "db/DbError.h"
#include "support/FilaTeste.h"

namespace {

namespace fs = std::filesystem;
using exportacao::ConclusaoEntradas;
using exportacao::EntradaConcluir;
using testsupport::FbMode;
using testsupport::FilaTeste;

class ConclusaoEntradasTest : public testing::TestWithParam<FbMode> {
protected:
    void SetUp() override {
        if (GetParam() == FbMode::Server && !testsupport::testServer()) GTEST_SKIP() << "no Firebird server";
        f = std::make_unique<FilaTeste>(GetParam());
    }

    // A deletion entry queued for the test, with its document written
    // unnamed in `pasta` (the queue folder unless told) and "T" to write.
    EntradaConcluir entrada(const std::string& chave, const fs::path& pasta = {}) {
        EntradaConcluir e;
        e.codigo = f->Enfileirar(f->dados, "CLIENTES", chave, "D");
        e.tabela = "CLIENTES";
        e.chave = chave;
        e.enviado = "F";
        e.lida = f->EntradaLida(f->dados, e.codigo);
        const std::string destino = pasta.empty() ? f->exportacao.pastaFila : pasta.string() + "/";
        e.documento.emplace(destino, "doc_" + chave + ".json", "{\"chave\":\"" + chave + "\"}\r\n");
        e.estado = "T";
        e.quando = db::DateTime{2026, 12, 13, 10, 0, 0};
        return e;
    }

    std::string conteudo(const std::string& chave) {
        std::ifstream in(fs::path(f->exportacao.pastaFila) / ("doc_" + chave + ".json"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<FilaTeste> f;
};

TEST_P(ConclusaoEntradasTest, ADocumentThatCannotBeFinishedFailsItsOwnEntryOnly) {
    const fs::path removida = f->dir.path() / "removida";
    fs::create_directories(removida);
    ConclusaoEntradas conclusao(f->dados, f->exportacao.pastaJson, 2);
    EntradaConcluir antes = entrada("1"), semPasta = entrada("2", removida), falha = entrada("3"),
                    depois = entrada("4");
    const auto codigos = {antes.codigo, semPasta.codigo, falha.codigo, depois.codigo};
    // The folder of the second document is gone before it can be named.
    fs::remove_all(removida);
    // A failure found while building: no document, the failure's state.
    falha.documento.reset();
    falha.estado = "N";
    falha.quando = std::monostate{};
    std::vector<exportacao::FalhaConclusao> falhas;
    for (EntradaConcluir* e : {&antes, &semPasta, &falha, &depois})
        for (auto& x : conclusao.Entregar(std::move(*e))) falhas.push_back(x);
    for (auto& x : conclusao.Aguardar()) falhas.push_back(x);

    ASSERT_EQ(falhas.size(), 1u);
    EXPECT_EQ(falhas[0].tabela, "CLIENTES");
    EXPECT_EQ(falhas[0].chave, "2");
    EXPECT_EQ(falhas[0].erro.rfind("Não foi possível gravar o arquivo JSON " + (removida / "doc_2.json").string(), 0), 0u)
        << falhas[0].erro;
    const std::pair<std::string, bool> esperado[] = {{"T", true}, {"F", false}, {"N", false}, {"T", true}};
    size_t i = 0;
    for (std::int32_t codigo : codigos) EXPECT_EQ(f->Estado(f->dados, codigo), esperado[i++]) << codigo;
    EXPECT_EQ(conteudo("1"), "{\"chave\":\"1\"}\r\n");
    EXPECT_EQ(conteudo("4"), "{\"chave\":\"4\"}\r\n");
    EXPECT_EQ(f->ArquivosNaFila(), 2u);
}

TEST_P(ConclusaoEntradasTest, WhatWasHandedOverIsFinishedWhenTheWalkLeaves) {
    std::vector<std::int32_t> codigos;
    {
        ConclusaoEntradas conclusao(f->dados, f->exportacao.pastaJson, 8);
        for (const char* chave : {"1", "2", "3", "4", "5"}) {
            EntradaConcluir e = entrada(chave);
            codigos.push_back(e.codigo);
            conclusao.Entregar(std::move(e));
        }
        // Left without waiting, as a walk that an error ends.
    }
    for (std::int32_t codigo : codigos) EXPECT_EQ(f->Estado(f->dados, codigo), std::make_pair(std::string("T"), true));
    for (const char* chave : {"1", "2", "3", "4", "5"})
        EXPECT_EQ(conteudo(chave), std::string("{\"chave\":\"") + chave + "\"}\r\n");
}

TEST_P(ConclusaoEntradasTest, ALostAttachmentEndsTheFinishingAndTheRestStayPending) {
    ConclusaoEntradas conclusao(f->dados, f->exportacao.pastaJson, 1);
    EntradaConcluir primeira = entrada("1");
    const std::int32_t codigoPrimeira = primeira.codigo;
    conclusao.Entregar(std::move(primeira));
    conclusao.Aguardar();
    // The finishing attachment is the newest one of this user.
    f->Executar(f->dados,
                "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = "
                "(SELECT MAX(MON$ATTACHMENT_ID) FROM MON$ATTACHMENTS)");
    std::vector<std::int32_t> seguintes;
    bool falhou = false;
    try {
        for (const char* chave : {"2", "3", "4"}) {
            EntradaConcluir e = entrada(chave);
            seguintes.push_back(e.codigo);
            conclusao.Entregar(std::move(e));
        }
        conclusao.Aguardar();
    } catch (const db::DbError&) {
        falhou = true;
    }
    EXPECT_TRUE(falhou) << "the lost attachment was not reported";
    EXPECT_EQ(f->Estado(f->dados, codigoPrimeira).first, "T");
    // None of the later entries is marked; any document already named is
    // sent again with its entry by the next run.
    for (std::int32_t codigo : seguintes) EXPECT_EQ(f->Estado(f->dados, codigo).first, "F") << codigo;
}

TEST_P(ConclusaoEntradasTest, AMarkTheDatabaseRefusesDropsTheDocumentAndKeepsTheEntryPending) {
    // A host trigger that refuses some marks, and a row another transaction
    // holds locked: neither entry may have its document named.
    f->Executar(f->dados, "CREATE EXCEPTION MARCA_RECUSADA 'marca recusada pelo host'");
    f->Executar(f->dados,
                "CREATE TRIGGER RECUSA_MARCA FOR VELTRAX_FILA BEFORE UPDATE AS BEGIN "
                "IF (NEW.CHAVE STARTING WITH 'recusa' AND NEW.ENVIADO = 'T') THEN EXCEPTION MARCA_RECUSADA; END");
    EntradaConcluir antes = entrada("1"), recusada = entrada("recusa-2"), travada = entrada("3"),
                    depois = entrada("4");
    db::Connection host;
    host.openLike(f->dados);
    host.executeImmediate("UPDATE VELTRAX_FILA SET DATAHORA = DATAHORA WHERE CODIGO = " +
                          std::to_string(travada.codigo));  // not committed: the row stays locked
    const std::int32_t codigos[] = {antes.codigo, recusada.codigo, travada.codigo, depois.codigo};

    std::vector<exportacao::FalhaConclusao> falhas;
    {
        ConclusaoEntradas conclusao(f->dados, f->exportacao.pastaJson, 2);
        for (EntradaConcluir* e : {&antes, &recusada, &travada, &depois})
            for (auto& x : conclusao.Entregar(std::move(*e))) falhas.push_back(x);
        for (auto& x : conclusao.Aguardar()) falhas.push_back(x);
        EXPECT_EQ(conclusao.Concluidas(), 4);
    }
    host.rollback();

    ASSERT_EQ(falhas.size(), 2u);
    for (const auto& [falha, chave, mensagem] :
         {std::tuple{falhas[0], "recusa-2", "marca recusada pelo host"}, std::tuple{falhas[1], "3", "update conflicts with concurrent update"}}) {
        EXPECT_TRUE(falha.marcaRecusada) << chave;
        EXPECT_EQ(falha.chave, chave);
        EXPECT_NE(falha.erro.find(mensagem), std::string::npos) << falha.erro;
    }
    const char* esperado[] = {"T", "F", "F", "T"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(f->Estado(f->dados, codigos[i]).first, esperado[i]) << codigos[i];
    EXPECT_EQ(conteudo("1"), "{\"chave\":\"1\"}\r\n");
    EXPECT_EQ(conteudo("4"), "{\"chave\":\"4\"}\r\n");
    // Nothing of the two refused entries in the folder, named or not.
    EXPECT_EQ(f->ArquivosNaFila(), 2u);
    EXPECT_FALSE(fs::exists(fs::path(f->exportacao.pastaFila) / "doc_recusa-2.json"));
    EXPECT_FALSE(fs::exists(fs::path(f->exportacao.pastaFila) / "doc_3.json"));
}

TEST_P(ConclusaoEntradasTest, AnEntryChangedSinceTheWalkReadItKeepsItsNewStateAndItsDocumentIsDropped) {
    // What happened to the entry between the walk's read and its mark.
    struct Caso {
        const char* chave;
        const char* mudanca;  // SQL run and committed by "the host"; "" for none
        const char* estadoFinal;
        bool nomeado;
    };
    const Caso casos[] = {
        {"1", "", "T", true},
        // The host changed the row again and refreshed the pending entry.
        {"2", "UPDATE VELTRAX_FILA SET DATAHORA = DATEADD(1 MILLISECOND TO DATAHORA) WHERE CODIGO = ", "F", false},
        // Another hand gave up the entry meanwhile.
        {"3", "UPDATE VELTRAX_FILA SET ENVIADO = 'N' WHERE CODIGO = ", "N", false},
        // A host that rewrites the entry within the same millisecond (the
        // same DATAHORA): the row's new version tells it apart.
        {"4", "UPDATE VELTRAX_FILA SET DATAHORA = DATAHORA WHERE CODIGO = ", "F", false},
    };
    std::vector<EntradaConcluir> entradas;
    std::vector<std::int32_t> codigos;
    for (const Caso& c : casos) {
        entradas.push_back(entrada(c.chave));
        codigos.push_back(entradas.back().codigo);
    }
    db::Connection host;
    host.openLike(f->dados);
    for (size_t i = 0; i < std::size(casos); ++i)
        if (*casos[i].mudanca) host.executeImmediate(casos[i].mudanca + std::to_string(codigos[i]));
    host.commit();

    std::vector<exportacao::FalhaConclusao> falhas;
    {
        ConclusaoEntradas conclusao(f->dados, f->exportacao.pastaJson, 2);
        for (EntradaConcluir& e : entradas)
            for (auto& x : conclusao.Entregar(std::move(e))) falhas.push_back(x);
        for (auto& x : conclusao.Aguardar()) falhas.push_back(x);
        EXPECT_EQ(conclusao.Concluidas(), static_cast<std::int32_t>(std::size(casos)));
    }
    // Not a failure: no line for the run log.
    EXPECT_TRUE(falhas.empty()) << falhas.front().erro;
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].chave);
        EXPECT_EQ(f->Estado(f->dados, codigos[i]).first, casos[i].estadoFinal);
        EXPECT_EQ(fs::exists(fs::path(f->exportacao.pastaFila) / ("doc_" + std::string(casos[i].chave) + ".json")),
                  casos[i].nomeado);
    }
    EXPECT_EQ(f->ArquivosNaFila(), 1u);  // nothing unnamed left behind either
}

INSTANTIATE_TEST_SUITE_P(Fb, ConclusaoEntradasTest, testing::Values(FbMode::Embedded, FbMode::Server),
                         [](const auto& info) { return testsupport::modeName(info.param); });

}  // namespace
