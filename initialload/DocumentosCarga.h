#pragma once
// The two kinds of master record that no change queue carries and that the
// cloud needs before the rest of an initial load: the broker ("CORRETORA")
// and the support staff's user accounts ("USUARIOS"). Each document is
// written into the queue folder and transmitted on its own before the next
// one is built.
#include <functional>
#include <string>

#include "db/Connection.h"

namespace cargainicial {

// The mail domain of every generated user's address.
inline constexpr const char* kDominioEmailUsuarios = "veltrax.com.br";
// The one password every generated user gets.
inline constexpr const char* kSenhaUsuarios = "m4zt8qhc";
// A user's code is this plus its branch code (0 for the general user).
inline constexpr int kCodigoBaseUsuarios = 9000;

inline constexpr const char* kArquivoCorretora = "CORRETORA_1.json";
// Run-log texts, the same for the broker and the users' documents.
inline constexpr const char* kLogErroGerar = "Erro ao gerar o arquivo JSON da corretora. ERRO: ";
inline constexpr const char* kLogProblemaTransmitir = "Problema ao transmitir o arquivo JSON da corretora";

// The branches, in code order.
inline constexpr const char* kSqlFiliais =
    "SELECT F.CODIGO\n"
    "FROM FILIAIS F\n"
    "ORDER BY F.CODIGO";

// What the documents need of the program. All members must be set.
struct ContextoDocumentosCarga {
    db::Connection* banco = nullptr;  // the data database
    std::string versao;               // GVersao
    std::string numSer;               // GNumSer
    std::string pastaFila;            // with trailing '/'
    std::string pastaJson;            // with trailing '/'
    // The transmitter runner over the queue folder (its own result).
    std::function<bool()> enviarArquivosFila;
    std::function<void(const std::string&)> gravarLog;
};

// "USUARIO_LUMETRA_<filial>.json"; 0 names the general user.
std::string NomeArquivoUsuario(int filial);

// Builds the broker document from the broker's row, writes it (into the json
// folder first when `salvarJson`, then into the queue folder) and runs the
// transmitter. True when the document was written and the queue folder was
// empty after the transmission. False without a log line when the broker row
// is missing; with kLogErroGerar + the reason when a file cannot be written;
// with kLogProblemaTransmitir when the folder was not emptied. Database
// errors reach the caller.
bool EnviarJsonCorretora(ContextoDocumentosCarga& ctx, bool salvarJson);

// One user document per generated user, each written (json folder first when
// `salvarJson`) and transmitted before the next: the general user, then,
// when there are two branches or more, one user per branch in code order.
// True when at least one document was transmitted (the queue folder empty
// after its transmission). A file that cannot be written logs kLogErroGerar +
// the reason and ends the series; a transmission that leaves the folder not
// empty logs kLogProblemaTransmitir and the series goes on. Database errors
// reach the caller.
bool EnviarJsonUsuarios(ContextoDocumentosCarga& ctx, bool salvarJson);

}  // namespace cargainicial
