/*
 * Builds the broker and user JSON documents from the data database. Each one is written into the
 * queue folder (and the json folder when asked), and the transmitter runs after each write. The
 * broker document comes from one row of app::kSqlCorretora: each column goes through
 * AdicionarCampoJson, except three scrambled columns, which are decoded here. One user is always
 * generated, plus one per branch when there are several branches. Every document shares the same
 * envelope fields.
 */
#include "initialload/DocumentosCarga.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "app/DadosCorretora.h"
#include "db/Statement.h"
#include "db/Win1252.h"
#include "export/ArquivoDocumento.h"
#include "export/CampoJson.h"
#include "export/Descriptografar.h"
#include "export/Json.h"
#include "export/JsonTexto.h"
#include "transmit/PastaVazia.h"

namespace cargainicial {
namespace {

using exportacao::JsonObjeto;

// Every document starts with the version, the serial number, the model name and operation "A".
void envelope(JsonObjeto& doc, const ContextoDocumentosCarga& ctx, const char* modelo) {
    doc.AdicionarTexto("versao", ctx.versao);
    doc.AdicionarTexto("numser", ctx.numSer);
    doc.AdicionarTexto("model", modelo);
    doc.AdicionarTexto("operacao", "A");
}

// The broker's columns the host stores scrambled.
bool embaralhada(const std::string& coluna) {
    // These columns are read as raw bytes, unscrambled with the host key and decoded as
    // Windows-1252 text, instead of going through AdicionarCampoJson.
    return coluna == "NOMEFANTASIA" || coluna == "NUMEROSERIE" || coluna == "SENHASUPER";
}

// Writes the document's text (json folder first when asked), logging a
// failure. False when a file could not be written.
bool gravar(const ContextoDocumentosCarga& ctx, const JsonObjeto& doc, const std::string& nome, bool salvarJson) {
    // Both folders get the same text, ending in CRLF. If writing the json copy fails, the queue
    // copy is never written.
    const std::string conteudo = exportacao::GerarTextoJson(doc) + "\r\n";
    try {
        if (salvarJson) exportacao::GravarArquivoDocumento(ctx.pastaJson, nome, conteudo);
        exportacao::GravarArquivoDocumento(ctx.pastaFila, nome, conteudo);
    } catch (const std::exception& e) {
        ctx.gravarLog(std::string(kLogErroGerar) + e.what());
        return false;
    }
    return true;
}

// Runs the transmitter; true when it left the queue folder empty.
bool transmitir(const ContextoDocumentosCarga& ctx) {
    // Success needs both the runner's own result and an empty folder. A runner that reports
    // success but leaves a file behind still counts as a failure.
    if (ctx.enviarArquivosFila() && transmissao::PastaVazia(ctx.pastaFila)) return true;
    ctx.gravarLog(kLogProblemaTransmitir);
    return false;
}

JsonObjeto documentoUsuario(const ContextoDocumentosCarga& ctx, int filial) {
    // Example: branch 3 gives code 9003, a name ending in "_3", and a mailbox of the serial number
    // plus "_fl3". Branch 0 gives code 9000, the general name and the plain serial number.
    const std::string codigo = std::to_string(kCodigoBaseUsuarios + filial);
    const std::string nome = filial == 0 ? std::string("lumetra_geral") : "lumetra_filial_" + std::to_string(filial);
    const std::string caixa = filial == 0 ? ctx.numSer : ctx.numSer + "_fl" + std::to_string(filial);
    JsonObjeto doc;
    envelope(doc, ctx, "USUARIOS");
    doc.AdicionarTexto("chave", ctx.numSer + ";" + codigo);
    doc.AdicionarTexto("codigo", codigo);
    doc.AdicionarTexto("nome", nome);
    doc.AdicionarTexto("nomecompleto", nome);
    if (filial == 0)
        doc.AdicionarNulo("filial_acesso");  // every branch
    else
        doc.AdicionarInteiro("filial_acesso", filial);
    doc.AdicionarTexto("email", caixa + "@" + kDominioEmailUsuarios);
    doc.AdicionarTexto("senha", kSenhaUsuarios);
    doc.AdicionarTexto("ativo", "T");
    doc.AdicionarTexto("permissao_veltrax", "T");
    doc.AdicionarTexto("permissao_ver_comissoes", "T");
    return doc;
}

}  // namespace

std::string NomeArquivoUsuario(int filial) { return "USUARIO_LUMETRA_" + std::to_string(filial) + ".json"; }

bool EnviarJsonCorretora(ContextoDocumentosCarga& ctx, bool salvarJson) {
    JsonObjeto doc;
    {
        db::Statement corretora(*ctx.banco, app::kSqlCorretora);
        corretora.open();
        // Without a broker row, nothing is written and no log line is made.
        if (!corretora.fetch()) return false;
        envelope(doc, ctx, "CORRETORA");
        for (unsigned i = 0; i < corretora.columnCount(); ++i) {
            db::Field campo = corretora.field(i);
            if (embaralhada(campo.name()))
                doc.AdicionarTexto(exportacao::ChaveDoCampo(campo.name()),
                                   db::decodeWin1252(exportacao::Descriptografar(campo.asBytes(), exportacao::kChaveHost)));
            else
                exportacao::AdicionarCampoJson(doc, campo);
        }
    }
    return gravar(ctx, doc, kArquivoCorretora, salvarJson) && transmitir(ctx);
}

bool EnviarJsonUsuarios(ContextoDocumentosCarga& ctx, bool salvarJson) {
    std::vector<int> filiais;
    {
        db::Statement consulta(*ctx.banco, kSqlFiliais);
        consulta.open();
        while (consulta.fetch()) filiais.push_back(static_cast<std::int32_t>(consulta.field(0u).asInt64()));
    }
    // The general user always; one user per branch only where there are
    // several branches.
    std::vector<int> usuarios{0};
    // Example: branches {1} give only user 0, while branches {1,2} give users 0, 1 and 2.
    if (filiais.size() >= 2) usuarios.insert(usuarios.end(), filiais.begin(), filiais.end());

    bool algumTransmitido = false;
    for (int filial : usuarios) {
        // A write failure stops the series. A failed transmission only leaves algumTransmitido as
        // it was, so later users still get their turn.
        if (!gravar(ctx, documentoUsuario(ctx, filial), NomeArquivoUsuario(filial), salvarJson)) break;
        if (transmitir(ctx)) algumTransmitido = true;
    }
    return algumTransmitido;
}

}  // namespace cargainicial
