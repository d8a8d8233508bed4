#pragma once
// A copy of the host database stand-in with both change queues emptied (every
// sample entry marked sent), an export context over it and a queue context
// that records what the pass notifies. Tests queue their own entries.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "db/Connection.h"
#include "db/StatementCache.h"
#include "export/ContextoExportacao.h"
#include "export/ProcessarFila.h"
#include "hostdb/BancosHost.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

namespace testsupport {

class FilaTeste {
public:
    explicit FilaTeste(FbMode mode = FbMode::Embedded);
    ~FilaTeste();

    // Queues an entry directly in VELTRAX_FILA; returns its CODIGO.
    std::int32_t Enfileirar(db::Connection& c, const std::string& tabela, const std::string& chave,
                            const std::string& operacao = "I", const std::string& enviado = "F");
    // Queues n deletion entries of CLIENTES with keys "9;0" .. "9;n-1", in one
    // statement; returns the CODIGO of the first.
    // Commits them (keeping the transaction); any connection will do.
    static std::int32_t EnfileirarExclusoes(db::Connection& c, int n);
    // An entry as the walk reads it (exportacao::kEntradaLida).
    std::string EntradaLida(db::Connection& c, std::int32_t codigo);
    // ENVIADO of an entry, and whether DATAHORA_ENVIO is set.
    std::pair<std::string, bool> Estado(db::Connection& c, std::int32_t codigo);
    void Executar(db::Connection& c, const std::string& sql);
    std::int32_t Processar(db::Connection& c);  // one pass over that connection's queue
    size_t ArquivosNaFila() const;

    TempDir dir;
    hostdb::BancosHost bancos;
    db::Connection dados, anexos;
    db::StatementCache cache;
    exportacao::ContextoExportacao exportacao;
    exportacao::ContextoFila fila;
    std::atomic<bool> parar{false};
    bool marcar = true;
    std::vector<std::string> status, logs;
    int transmissoes = 0;
    int progressoMaximo = -1, progressoPosicao = -1;
    // Called with each status text (lets a test act during a pass).
    std::function<void(const std::string&)> aoMudarStatus;
};

}  // namespace testsupport
