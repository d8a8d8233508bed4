#pragma once
// How long one database call may wait for its database (see db/CallWatch.h),
// from the environment, and the deadline of a process asked to end.
#include <chrono>
#include <functional>
#include <string>

namespace app {

inline constexpr const char* kVariavelLimiteBanco = "VELTRAX_BANCO_LIMITE";

// The initial load's preparation procedures re-queue the whole database and
// can run long on a large one: their calls have a limit of their own.
inline constexpr const char* kVariavelLimiteCarga = "VELTRAX_CARGA_INICIAL_LIMITE";
inline constexpr std::chrono::seconds kLimiteCargaPadrao{3600};

// The limit for the value of such a variable: whole seconds, 1 or more (at
// most a day), in decimal digits only; no value or any other text gives
// `padrao`.
std::chrono::seconds LimiteBanco(const char* valor, std::chrono::seconds padrao);

// The limit of the initial load's procedures, from kVariavelLimiteCarga.
std::chrono::seconds LimiteProcedimentosCarga();

// Puts the environment's limit in force, for every database call of the process.
void AplicarLimiteBanco();

// The longest a process asked to end (SIGTERM, SIGINT) may take: a database
// call then waits at most kLimiteBancoAoEncerrar, and the process is ended
// by force kPrazoEncerramento after the request.
inline constexpr std::chrono::seconds kLimiteBancoAoEncerrar{15};
inline constexpr std::chrono::seconds kPrazoEncerramento{34};

// What a process ended by force does in its last moments.
struct FimForcado {
    // Writes the forced end's line; must not wait on standard error (see
    // LogExecucao::RegistrarEntradaAoEncerrar).
    std::function<void(const std::string&)> registrar;
    // Closes what the process leaves open (a run's end row); may wait on a
    // database. Nothing, when empty.
    std::function<void()> concluir;
    std::function<int()> codigo;  // the exit code
};

// How long a forced end waits for `registrar` and `concluir` before the
// process ends all the same (a database that does not answer, a file
// system that hangs).
inline constexpr std::chrono::milliseconds kEsperaFimForcado{700};

// Once per process, at the first request to end: shortens the database
// limit and starts the deadline. If the process still runs at `prazo`, `fim`
// gets one line saying what it was waiting for and closes what it can
// within kEsperaFimForcado; the process then ends with `fim.codigo()`,
// without flushing the standard streams (another thread may hold them).
void IniciarPrazoEncerramento(FimForcado fim, std::chrono::seconds prazo = kPrazoEncerramento);

// The line of a forced end, naming what the process waited for (`esperas`,
// as db::blockedCalls() describes them; empty when no database call was
// under way).
std::string LinhaEncerramentoForcado(std::chrono::seconds prazo, const std::string& esperas);

}  // namespace app
