#include "app/Guardas.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>

#include "app/Dialogos.h"
#include "app/TFPrincipal.h"
#include "db/Statement.h"
#include "platform/Caminhos.h"
#include "platform/HoraLocal.h"
#include "platform/Reexecutar.h"

namespace app {

namespace {

constexpr const char* kSqlUltimaLinhaControle =
    "SELECT FIRST 1 C.*\n"
    "FROM VELTRAX_SINCRONIZACAO C\n"
    "ORDER BY C.CODIGO DESC";

constexpr const char* kSqlHorasDesdeUltimoEnvio =
    "SELECT (CURRENT_TIMESTAMP - MAX(C.DATAHORA_ENVIO)) * 24 TEMPO\n"
    "FROM VELTRAX_FILA C\n"
    "WHERE C.DATAHORA_ENVIO IS NOT NULL";

constexpr const char* kVersaoRunEmAndamento = "SINC";

constexpr const char* kTituloPergunta = "Atenção";
constexpr const char* kTextoPergunta =
    "Parece que existe outra instância do Integrador do VELTRAX sendo executada, o que pode ocasionar erros "
    "durante a operação.\r\n\r\nConfirma a continuidade do processo?";

// VERSAO of the row with the highest CODIGO; empty text for an empty table.
std::string VersaoUltimaLinhaControle(db::Connection& banco) {
    db::Statement consulta(banco, kSqlUltimaLinhaControle);
    consulta.open();
    return consulta.fetch() ? consulta.field("VERSAO").asText() : std::string();
}

// Hours between the database server's clock and the most recent send time of
// that database's change queue; kHorasSemResposta when no entry was ever
// sent or the query fails for any reason.
double HorasDesdeUltimoEnvio(db::Connection& banco) {
    try {
        db::Statement consulta(banco, kSqlHorasDesdeUltimoEnvio);
        consulta.open();
        if (!consulta.fetch()) return kHorasSemResposta;
        db::Field tempo = consulta.field("TEMPO");
        return tempo.isNull() ? kHorasSemResposta : tempo.asDouble();
    } catch (const std::exception&) {
        return kHorasSemResposta;
    }
}

}  // namespace

bool ExisteOutraInstancia(const std::string& caminhoProprio, long idProprio,
                          const std::vector<platform::ProcessoEmExecucao>& processos) {
    for (const auto& p : processos) {
        if (!p.caminhoExecutavel.empty() && p.id != idProprio && platform::mesmoCaminho(p.caminhoExecutavel, caminhoProprio))
            return true;
    }
    return false;
}

bool ExisteOutraInstancia(const std::string& caminhoProprio, long idProprio) {
    std::vector<platform::ProcessoEmExecucao> processos;
    try {
        processos = platform::listarProcessos();
    } catch (const std::exception&) {
        return false;  // nothing to compare with: let this process run
    }
    // The process this one replaced on Windows waits for it: it is this run.
    const long substituido = platform::processoSubstituido();
    std::erase_if(processos, [&](const platform::ProcessoEmExecucao& p) { return substituido && p.id == substituido; });
    return ExisteOutraInstancia(caminhoProprio, idProprio, processos);
}

bool SincronizacaoSuspeita(const std::string& versao, double horasDados, double horasAnexos) {
    double menor = horasAnexos < horasDados ? horasAnexos : horasDados;
    return versao == kVersaoRunEmAndamento && menor < kLimiteEnvioRecenteHoras;
}

bool OutraSincronizacaoSuspeita(db::Connection& dados, db::Connection& anexos, double* horasDesdeEnvio) {
    // Not caught: a lost data connection is the caller's to report.
    const std::string versao = VersaoUltimaLinhaControle(dados);
    const double horasDados = HorasDesdeUltimoEnvio(dados);
    const double horasAnexos = HorasDesdeUltimoEnvio(anexos);
    if (horasDesdeEnvio) *horasDesdeEnvio = std::min(horasDados, horasAnexos);
    return SincronizacaoSuspeita(versao, horasDados, horasAnexos);
}

std::string MotivoSincronizacaoEmAndamento(double horasDesdeEnvio, std::time_t agora) {
    // A send time ahead of the server's clock counts as a send just now.
    const double faltam = kLimiteEnvioRecenteHoras - std::max(horasDesdeEnvio, 0.0);
    const std::time_t liberada = agora + static_cast<std::time_t>(std::ceil(std::max(faltam, 0.0) * 3600.0));
    const std::tm quando = platform::horaLocal((liberada + 59) / 60 * 60);
    char hora[8];
    std::strftime(hora, sizeof hora, "%H:%M", &quando);
    return std::string(kMotivoSincronizacaoEmAndamento) + " Uma nova sincronização será permitida a partir de " +
           hora + " (30 minutos depois do último envio), ou antes, se aquela sincronização registrar o seu fim.";
}

bool VerificarSincronizacaoEmAndamento(TFPrincipal& principal, std::string* motivo) {
    double horas = kHorasSemResposta;
    if (!OutraSincronizacaoSuspeita(principal.IBDBanco, principal.IBDAnexos, &horas)) return false;
    if (principal.ModoAutomatico) {
        if (motivo) *motivo = MotivoSincronizacaoEmAndamento(horas, std::time(nullptr));
        return true;
    }
    const bool continuar = principal.dialogos().Perguntar(kTituloPergunta, kTextoPergunta, Icone::Atencao, true);
    return !continuar;
}

}  // namespace app
