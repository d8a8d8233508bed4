#pragma once
// An installation ready for an initial load that can send everything.
#include <string>

#include "app/ConexaoBancos.h"
#include "db/Connection.h"
#include "support/BancosTeste.h"
#include "support/ProgramaTeste.h"

namespace testsupport {

// Every attachment row carries its object's URL (nothing to upload), and
// the broker has not completed an initial load.
inline void PrepararInstalacaoCarga(const PastaProgramaTeste& programa) {
    testsupport::AnexosJaNoArmazenamento(programa.bancos());
    db::Connection dados, anexos;
    dados.open(programa.bancos().nomeDados, app::ParametrosConexaoHost());
    anexos.open(programa.bancos().nomeAnexos, app::ParametrosConexaoHost());
    const char* semFila =
        "EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', 'VELTRAX_FILA_DESLIGADA', 'T'); END";
    dados.executeImmediate(semFila);
    dados.executeImmediate("UPDATE CORRETORA SET VELTRAX_CARGA_INICIAL = 'F'");
    dados.executeImmediate("UPDATE DOCUMENTOS_IMAGENS SET URL = 'https://armazenamento.exemplo/' || CODFIL || '_' || "
                           "NOSNUM || '_' || CODIGO WHERE URL IS NULL");
    dados.executeImmediate("DELETE FROM VELTRAX_SINCRONIZACAO");
    dados.commit();
    anexos.executeImmediate(semFila);
    for (const char* tabela : {"DOCUMENTOS_ANEXOS", "CLIENTES_ANEXOS", "SINISTROS_ANEXOS"})
        anexos.executeImmediate(std::string("UPDATE ") + tabela +
                                " SET URL = 'https://armazenamento.exemplo/' || CODFIL || '_' || CODIGO WHERE URL IS NULL");
    anexos.commit();
}

}  // namespace testsupport
