#pragma once
// Uploads the blob of an attachment row to S3 and gives the object URL that
// the row's document carries.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "attachments/TS3Storage.h"
#include "db/Statement.h"
#include "export/ContextoExportacao.h"

namespace anexos {

inline constexpr const char* kAccessKeyId = "WUSXKJ7RP0ZIR8DEGB7L";
inline constexpr const char* kSecretAccessKey = "hT3q+Wm8ZrK2vLbN7xYcP0dQs9FgJ4uVeA1oRiXw";
inline constexpr const char* kBucketProducao = "fifdjlt-zdikfz-klec";
inline constexpr const char* kBucketTeste = "veltrax-anexos-dev";
inline constexpr const char* kRegiao = "us-east-1";
// A blob must be smaller than this (5 MiB).
inline constexpr std::size_t kTamanhoLimite = 5242880;
inline constexpr const char* kErroEnvio = "###  ERRO 08 ### Problema ao enviar anexo ao S3\r";
// After kErroEnvio, for a refusal that is not about the file.
inline constexpr const char* kRecusaAlheia = "O armazenamento recusou o envio por um motivo alheio ao arquivo (";
inline constexpr const char* kRecusaAlheiaFim = "); a entrada fica pendente para a próxima sincronização.";
// The run's line when uploads were suspended; `%1` is the number of entries left.
inline constexpr const char* kLogAnexosAdiados =
    "Envio de anexos suspenso nesta sincronização: o armazenamento não respondeu ou pediu para aguardar. "
    "%1 anexo(s) ficaram para a próxima sincronização.";

// The run-log line for `adiados` entries left by suspended uploads.
std::string LinhaAnexosAdiados(std::int32_t adiados);

// What the upload needs of an S3 client: one PUT of a whole object, with
// the answer told apart from no answer (see TS3Storage::PutObject).
class ClienteS3 {
public:
    virtual ~ClienteS3() = default;
    virtual RespostaPut PutObject(const std::string& bucket, const std::string& chave, std::string_view dados,
                                  const std::string& regiao) = 0;
};

// Creates a client for an access key id and secret access key.
using FabricaClienteS3 =
    std::function<std::unique_ptr<ClienteS3>(const std::string& accessKeyId, const std::string& secretAccessKey)>;

// The real client: a TS3Storage.
std::unique_ptr<ClienteS3> ClienteS3Real(const std::string& accessKeyId, const std::string& secretAccessKey);

// What the upload reads and changes of the program.
struct ContextoAnexo {
    std::string numSer;  // GNumSer: first segment of every object key
    // Test mode with attachments sent to the test bucket (both switches on).
    std::function<bool()> anexosDev;
    // Rewrites the status line: receives a function from the current text to
    // the new one (applied where the status line lives).
    std::function<void(std::function<std::string(const std::string&)>)> alterarStatus;
    std::function<void()> processarEventos;  // lets the window process pending events once
    std::function<void(const std::string&)> gravarLog;
    FabricaClienteS3 criarCliente;  // ClienteS3Real when empty
    // The run's flag that no further upload is tried, and how many entries
    // it left for the next run; both optional.
    std::atomic<bool>* enviosSuspensos = nullptr;
    std::atomic<std::int32_t>* anexosAdiados = nullptr;
};

// The object URL for `chave` in `bucket`: virtual-hosted, https, no port.
std::string UrlObjeto(const std::string& bucket, const std::string& chave);

// The status line while an attachment is uploaded: the first "Gerando
// arquivo" of `status` becomes "Enviando anexo".
std::string StatusEnviandoAnexo(const std::string& status);

// Uploads the IMAGEM blob of the open record query `registro` (positioned on
// the attachment row) under GNumSer/TABELA/<name>, the name being
// NormalizarNomeArquivo of the entry's trimmed CHAVE and the row's trimmed
// TIPO. Returns exactly one of:
//  - the object URL (the service answered "OK");
//  - exportacao::kAnexoVazio or kAnexoGrande (empty blob, or 5 MiB or more:
//    refused before any traffic);
//  - exportacao::kProblemaUpload followed by " (HTTP <status>, código
//    <code>)" when the service refused the file (any answer other than
//    "OK" that RecusaAlheiaAoArquivo does not take for the storage's own);
//  - "" when the entry keeps its state: no answer came (no connection, name
//    not resolved, time-out, connection broken), the refusal was not about
//    the file, or another error escaped the upload (the reason is written to
//    the run log as ERRO 08); or uploads are suspended in this run (nothing
//    is sent, the entry is counted in anexosAdiados).
// No answer, HTTP 503 or SlowDown set enviosSuspensos (SuspendeEnvios).
// Errors reading `registro` (a missing column, a failing blob read) and
// errors creating the client are not caught.
std::string EnviarAnexoS3(const ContextoAnexo& ctx, const exportacao::EntradaFila& entrada, db::Statement& registro);

}  // namespace anexos
