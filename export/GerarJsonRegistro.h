#pragma once
// The record export: one queue entry becomes one JSON document file in the
// queue folder.
#include <optional>
#include <string>

#include "export/ContextoExportacao.h"
#include "export/ArquivoDocumento.h"

namespace exportacao {

inline constexpr const char* kRegistroNaoEncontrado = "Geração do JSON: Registro não encontrado";
inline constexpr const char* kAnexoVazio = "ANEXO INVÁLIDO. Arquivo vazio (0KB).";
inline constexpr const char* kAnexoGrande = "ANEXO INVÁLIDO. Arquivo com tamanho superior a 5MB.";
inline constexpr const char* kProblemaUpload = "PROBLEMA NO UPLOAD DO ANEXO. Possível erro no formato do arquivo.";

// Builds the entry's document and writes it (to the json folder first when
// `copiarParaJson`, then to the queue folder). Returns the document text
// (without the file's final CR LF), or "" when no document was produced (an
// attachment not uploaded). Throws std::runtime_error / db::DbError with the
// failure's message; a file that cannot be written is a failure too.
std::string GerarJsonRegistro(ContextoExportacao& ctx, const EntradaFila& entrada, bool copiarParaJson);

// The first half of GerarJsonRegistro: the entry's document, built but not
// written (its text ends with the file's CR LF), or nothing when no document
// is produced. Throws as GerarJsonRegistro does.
std::optional<DocumentoPronto> MontarDocumentoRegistro(ContextoExportacao& ctx, const EntradaFila& entrada);

// Whether building the entry's document may upload its attachment (which
// changes the attachment's row) rather than read a stored URL.
bool EnviaAnexo(const ContextoExportacao& ctx, const EntradaFila& entrada);

}  // namespace exportacao
