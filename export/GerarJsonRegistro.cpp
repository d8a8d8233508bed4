#include "export/GerarJsonRegistro.h"

#include <stdexcept>

#include "db/Win1252.h"
#include "export/ArquivoDocumento.h"
#include "export/CampoJson.h"
#include "export/ChaveRegistro.h"
#include "export/ComporDocumento.h"
#include "export/ComporLista.h"
#include "export/ConsultaRegistro.h"
#include "export/Descriptografar.h"
#include "export/JsonTexto.h"

namespace exportacao {
namespace {

bool ehAnexo(const EntradaFila& e) { return e.filaAnexos || e.tabela.find("_IMAGENS") != std::string::npos; }

std::string aparado(const std::string& texto) { return std::string(AparaBrancos(texto)); }

void envelope(JsonObjeto& doc, const ContextoExportacao& ctx, const EntradaFila& e) {
    doc.AdicionarTexto("versao", ctx.versao);
    doc.AdicionarTexto("numser", ctx.numSer);
    doc.AdicionarTexto("model", e.tabela);
    doc.AdicionarTexto("operacao", e.operacao);
    doc.AdicionarTexto("chave", ctx.numSer + ";" + e.chave);
    doc.AdicionarInteiro("id", e.codigo);
}

// Attachment: the object URL (already in the row, or from the upload), the
// file's name and type. Returns false when there is no URL (no document).
bool anexo(JsonObjeto& doc, ContextoExportacao& ctx, const EntradaFila& e, db::Statement& registro) {
    std::string url = ctx.anexosS3 ? registro.field("URL").asText()
                                   : (ctx.enviarAnexo ? ctx.enviarAnexo(e, registro) : std::string());
    url = aparado(url);
    for (const char* recusa : {kAnexoVazio, kAnexoGrande})
        if (url == recusa) throw std::runtime_error(recusa);
    // The storage's refusal of the file carries its status and code after the text.
    if (url.rfind(kProblemaUpload, 0) == 0) throw std::runtime_error(url);
    if (url.empty()) return false;
    doc.AdicionarTexto("url", url);
    doc.AdicionarTexto("nome", aparado(registro.field("NOME").asText()));
    doc.AdicionarTexto("tipo", aparado(registro.field("TIPO").asText()));
    return true;
}

void colunas(JsonObjeto& doc, const EntradaFila& e, db::Statement& registro) {
    for (unsigned i = 0; i < registro.columnCount(); ++i) {
        db::Field campo = registro.field(i);
        if (e.tabela == "USUARIOS" && campo.name() == "SENHA")
            doc.AdicionarTexto("senha", db::decodeWin1252(Descriptografar(campo.asBytes(), kChaveHost)));
        else
            AdicionarCampoJson(doc, campo);
    }
}

void secoes(JsonObjeto& doc, ContextoExportacao& ctx, const EntradaFila& e, const ValoresChave& valores) {
    if (e.tabela == "DOCUMENTOS") {
        ComporDocumento(ctx, doc, {"CODFIL", "NOSNUM"}, valores);
    } else if (e.tabela == "CLIENTES") {
        static const std::pair<const char*, const char*> kListas[] = {
            {"telefones", "TELEFONES"}, {"emails", "EMAILS"},   {"enderecos", "ENDERECOS"},
            {"contatos", "CONTATOS"},   {"contas", "CLIENTES_CONTAS"}, {"perfil", "CLIENTES_PERFIL"},
            {"clientes_produtores", "CLIENTES_PRODUTORES"}};
        for (const auto& [membro, tabela] : kListas) ComporLista(ctx, doc, membro, tabela, {"CODFIL", "CODCLI"}, valores);
    } else if (e.tabela == "PRODUTORES") {
        ComporLista(ctx, doc, "cominds", "COM_IND", {"CODFIL", "CODAGES", "CODPROS"}, valores);
    } else if (e.tabela == "PERGUNTAS_PERFIL_ITEM") {
        ComporLista(ctx, doc, "perguntas_perfil_item", "PERGUNTAS_PERFIL_ITEM_SEG", {"CODPERG"}, valores);
    }
}

}  // namespace

bool EnviaAnexo(const ContextoExportacao& ctx, const EntradaFila& e) {
    return ehAnexo(e) && !ctx.anexosS3 && ctx.enviarAnexo && e.operacao != "D";
}

std::optional<DocumentoPronto> MontarDocumentoRegistro(ContextoExportacao& ctx, const EntradaFila& e) {
    const ValoresChave valores = DividirChave(e.chave);
    DocumentoPronto pronto;
    pronto.nome = NomeArquivoDocumento(e.tabela, e.chave, e.codigo);
    JsonObjeto doc;
    envelope(doc, ctx, e);
    if (e.operacao != "D") {
        ConsultaRegistro consulta = MontarConsultaRegistro(ctx, e, valores);
        db::Statement& registro = AbrirConsultaRegistro(ctx, consulta);
        if (!registro.fetch()) throw std::runtime_error(kRegistroNaoEncontrado);
        if (ehAnexo(e)) {
            bool temDocumento = anexo(doc, ctx, e, registro);
            registro.close();
            if (!temDocumento) return std::nullopt;
        } else {
            colunas(doc, e, registro);
            registro.close();
            secoes(doc, ctx, e, valores);
        }
    }
    pronto.conteudo = GerarTextoJson(doc);
    doc = JsonObjeto();  // a large field's value goes before the text grows
    pronto.conteudo += "\r\n";
    return pronto;
}

std::string GerarJsonRegistro(ContextoExportacao& ctx, const EntradaFila& e, bool copiarParaJson) {
    std::optional<DocumentoPronto> documento = MontarDocumentoRegistro(ctx, e);
    if (!documento) return {};
    std::string& conteudo = documento->conteudo;
    if (copiarParaJson) GravarArquivoDocumento(ctx.pastaJson, documento->nome, conteudo);
    GravarArquivoDocumento(ctx.pastaFila, documento->nome, conteudo);
    conteudo.resize(conteudo.size() - 2);  // the text without the file's line end
    return std::move(conteudo);
}

}  // namespace exportacao
