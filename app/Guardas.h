#pragma once
// The two guards that keep the integrator from working twice on the same
// data: another process of the same executable on this machine, and another
// synchronisation under way against the same host database.
#include <ctime>
#include <string>
#include <vector>

#include "platform/Processos.h"

namespace db {
class Connection;
}

namespace app {

class TFPrincipal;

// Another running process has the executable path `caminhoProprio` (as the
// system compares paths, platform::mesmoCaminho: letter case included on
// Linux, not on Windows) and an identifier other than `idProprio`. A copy of
// the executable in another folder or under another name does not count,
// nor the process this one replaced (platform::processoSubstituido).
// When the running processes cannot be listed the answer is false.
bool ExisteOutraInstancia(const std::string& caminhoProprio, long idProprio);
// The same decision over a given list of processes. A process without a
// known path never matches.
bool ExisteOutraInstancia(const std::string& caminhoProprio, long idProprio,
                          const std::vector<platform::ProcessoEmExecucao>& processos);

// Hours below which the most recent send of a queue counts as recent.
inline constexpr double kLimiteEnvioRecenteHoras = 0.5;
// Hours taken for a database whose queue gives no usable answer.
inline constexpr double kHorasSemResposta = 1.0;

// Another run seems to be under way: the last bookkeeping row is `versao`
// "SINC" (a run started and has not written its end row) and the smaller of
// the two hours since the last send is under kLimiteEnvioRecenteHoras.
bool SincronizacaoSuspeita(const std::string& versao, double horasDados, double horasAnexos);

// SincronizacaoSuspeita over what the databases say now: the last
// bookkeeping row of `dados` and the hours since the most recent send in the
// change queues of `dados` and `anexos` (by the database server's clock).
// Reads only. Errors reading the bookkeeping row reach the caller; a failing
// send-time query counts as kHorasSemResposta for its database.
// When `horasDesdeEnvio` is given, it receives the smaller of the two hours.
bool OutraSincronizacaoSuspeita(db::Connection& dados, db::Connection& anexos, double* horasDesdeEnvio = nullptr);

// Why automatic mode ends when VerificarSincronizacaoEmAndamento refuses.
inline constexpr const char* kMotivoSincronizacaoEmAndamento =
    "Sincronização não executada: outra sincronização parece estar em andamento neste banco de dados.";

// kMotivoSincronizacaoEmAndamento with the local time (HH:MM, at `agora`
// plus what `horasDesdeEnvio` lacks of kLimiteEnvioRecenteHoras, rounded
// up to the minute) from which the guard lets a run go ahead, unless the
// run under way writes its end row before.
std::string MotivoSincronizacaoEmAndamento(double horasDesdeEnvio, std::time_t agora);

// True when the caller must not synchronise now. Reads the last bookkeeping
// row of the data database and the hours since the most recent send in each
// database's change queue. When a run seems to be under way, automatic mode
// answers true at once; interactive mode asks the operator, and only a Yes
// lets the run go on. Errors reading the bookkeeping row reach the caller;
// a failing send-time query counts as kHorasSemResposta for its database.
// Runs on the window thread or the synchronisation worker, outside the run
// lock; uses both connections of `principal`.
// In automatic mode, `motivo` (when given) receives the refusal's line
// (MotivoSincronizacaoEmAndamento).
bool VerificarSincronizacaoEmAndamento(TFPrincipal& principal, std::string* motivo = nullptr);

}  // namespace app
