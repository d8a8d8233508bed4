#pragma once
// A host installation large enough that a run takes a while, reached through
// the Firebird server or with the embedded engine: the stand-in databases with a given number of queue
// entries, a program folder configured for them with the executable and the
// local transmitter, and what the tests read of the queue and the folders.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/TFPrincipal.h"
#include "db/Connection.h"
#include "hostdb/BancosHost.h"
#include "support/ProgramaTeste.h"
#include "support/TempDir.h"

namespace confiabilidade {

struct EntradaFila {
    std::string tabela, chave, enviado;
    // The document's file name as the export writes it.
    std::string arquivo(std::int32_t codigo) const;
};
using EstadoFila = std::map<std::int32_t, EntradaFila>;

class InstalacaoTeste {
public:
    // Creates the databases through the server named by testServer(), or as
    // files for the embedded engine (one process at a time).
    explicit InstalacaoTeste(long long tamanho, testsupport::FbMode modo = testsupport::FbMode::Server);

    const std::filesystem::path& pasta() const { return pasta_; }
    const hostdb::BancosHost& bancos() const { return bancos_; }
    std::filesystem::path pastaFila() const { return pasta_ / "Veltrax" / "fila"; }
    std::filesystem::path pastaEntregues() const { return pasta_ / "Veltrax" / "entregues"; }

    // An environment for an in-process TFPrincipal in this folder.
    app::Ambiente ambiente(testsupport::DialogosGravados& dialogos) const;

    // A fresh connection to the data database.
    void abrirDados(db::Connection& c) const;

private:
    testsupport::TempDir dir_;
    std::filesystem::path pasta_;
    hostdb::BancosHost bancos_;
};

// Scanned documents in the data queue wait for their upload, which these
// installations do not have: a run leaves them pending without a document.
bool AguardaUpload(const EntradaFila& e);

// The text of every run-log file of the installation, in file-name order.
std::string LogsDeExecucao(const InstalacaoTeste& inst);

// Every entry of the data queue, by CODIGO.
EstadoFila LerFila(db::Connection& dados);
// Number of data-queue entries with ENVIADO = 'T'.
std::int64_t Marcadas(db::Connection& dados);
// VERSAO of the bookkeeping rows in order.
std::vector<std::string> VersoesControle(db::Connection& dados);
// REGISTROS of the last bookkeeping row (-2 when there is none).
std::int64_t RegistrosUltimaLinha(db::Connection& dados);

// Names of the files in a folder (none when it does not exist).
std::set<std::string> Arquivos(const std::filesystem::path& pasta);

// Waits, up to `limite`, until `condicao` holds; true when it does.
bool Esperar(const std::function<bool()>& condicao, std::chrono::milliseconds limite,
             std::chrono::milliseconds intervalo = std::chrono::milliseconds(20));

// The test server's port: Firebird's own, or the one its name gives
// ("localhost/3052", as scripts/testar.sh names a server on another port).
int PortaServidor();

// The server process: the one listening on the test server's port. Its id, or 0 when
// none is found; `supervisionado` tells whether its parent is fbguard (which
// starts a new one when it dies).
long ProcessoServidor(bool* supervisionado = nullptr);

// True once the port accepts connections again and a fresh attachment to
// `nomeBanco` works, within `limite`.
bool ServidorDisponivel(const std::string& nomeBanco, std::chrono::milliseconds limite);

}  // namespace confiabilidade
