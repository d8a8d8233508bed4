#pragma once
// Finding and opening the host system's two databases: the data database
// named in the host's configuration file beside the program, and the
// attachments database named in the data database's PARAMETROS row 1.
#include <functional>
#include <stdexcept>
#include <string>

#include "db/Connection.h"

namespace app {

class TFPrincipal;

// The credentials and character set both host databases are opened with.
db::ConnectParams ParametrosConexaoHost();

// Program folder + "config/talu.ini" when that file exists, else "".
std::string CaminhoIni(const std::string& pastaPrograma);

// Why the host databases could not be opened. what() is the text of the run
// log's entry: ERRO 1 for the data database (configuration file path,
// database name, the error's message), ERRO 2 for the attachments database
// (database name, the error's message), the parts separated by single CRs.
class FalhaAberturaBancos : public std::runtime_error {
public:
    FalhaAberturaBancos(const std::string& texto, std::string nomeBanco, bool emUso, std::string mensagemErro)
        : std::runtime_error(texto), nomeBanco_(std::move(nomeBanco)), emUso_(emUso),
          mensagemErro_(std::move(mensagemErro)) {}
    // The name of the database that failed ("" when it was not known yet).
    const std::string& nomeBanco() const { return nomeBanco_; }
    // The error's own message (the client's text for a database error).
    const std::string& mensagemErro() const { return mensagemErro_; }
    // The database file is held by another process's engine (see
    // db::heldByAnotherProcess): it may open once that process has ended.
    bool emUsoPorOutroProcesso() const { return emUso_; }

private:
    std::string nomeBanco_;
    bool emUso_;
    std::string mensagemErro_;
};

// Why a database cannot be opened while another process holds it.
inline constexpr const char* kMensagemBancosEmUso =
    "Os bancos de dados estão em uso por outro processo: com o Firebird embutido, só um processo por vez "
    "abre o arquivo de um banco. Tente de novo quando o outro processo (uma sincronização, a janela do "
    "Integrador) terminar.";

// The run-log entry of a database held by another process at start-up:
// kMensagemBancosEmUso, the database's name, the client's text, one part
// after each CR.
std::string TextoBancosEmUso(const FalhaAberturaBancos& falha);

// Learns each database's name as soon as it is known, before it is opened.
struct AoNomearBancos {
    std::function<void(const std::string&)> dados;
    std::function<void(const std::string&)> anexos;
};

// Opens `dados` with the name the configuration file in `pastaPrograma`
// gives, then reads the attachments database's name through it and opens
// `anexos` with that name, both with `parametros`. Both must be closed. On
// a failure throws FalhaAberturaBancos; `dados` stays open when only the
// attachments database failed.
void AbrirBancosHost(const std::string& pastaPrograma, db::Connection& dados, db::Connection& anexos,
                     const db::ConnectParams& parametros, const AoNomearBancos& aoNomear = {});

// Opens both connections, showing their names in LBanco and LBancoAnexos.
// On a failure writes ERRO 1 (data) or ERRO 2 (attachments) to the run log
// and ends the program (see EncerrarPorFalhaInicio: with a window the text
// is shown in a box). A database held by another process is the case of a
// second copy: TextoBancosEmUso in the run log, the second-copy notice in
// the box.
void AbrirBancos(TFPrincipal& principal);

// The run-log lines of a database opened again before a run.
inline constexpr const char* kLogBancoReaberto = "Conexão com o banco de dados reaberta: ";
inline constexpr const char* kLogBancoNaoReaberto = "Sincronização não executada: o banco de dados não pôde ser reaberto: ";

// Before a run of a program that stays open (the window and its timer): a
// database whose attachment was closed under it (a call past the limit, a
// lost connection) is opened again, one run-log line per database
// (kLogBancoReaberto and its name). False when one could not be opened:
// one line (kLogBancoNaoReaberto, its name and the client's text), and the
// run is not made; the next run tries again. Nothing is done, and true is
// returned, when both attachments are sound.
bool ReabrirBancosPerdidos(TFPrincipal& principal);

}  // namespace app
