#pragma once
// The status report never waits without an end: a monitoring system runs
// it on a schedule and must always get an answer it understands. The
// monitoring check ("--verificar") has kPrazoVerificacao, the other forms
// kPrazoRelatorio; past it, or on SIGTERM or SIGINT, the process ends at
// once: the check with an UNKNOWN line and code 3, the others with a line
// on standard error and kCodigoFalhaBancos (past the limit) or
// kCodigoInterrompido (asked to end).
#include <chrono>
#include <optional>
#include <string>

#include "status/ComandoEstado.h"

namespace estado {

inline constexpr std::chrono::seconds kPrazoVerificacao{10};
inline constexpr std::chrono::seconds kPrazoRelatorio{30};

// The limit of a form (an argument list that is no form: kPrazoRelatorio).
std::chrono::seconds PrazoEstado(std::optional<FormaEstado> forma);

// The line and exit code of a report that could not be made because
// `motivo` (its time ran out, a signal).
struct FimSemRelatorio {
    std::string linha;  // on standard output for the check, standard error otherwise
    bool saidaPadrao = false;
    int codigo = 0;
};
FimSemRelatorio FimPorPrazo(std::optional<FormaEstado> forma, std::chrono::seconds prazo, const std::string& esperas);
FimSemRelatorio FimPorSinal(std::optional<FormaEstado> forma);

// Writes `fim` and ends the process with its code, whatever the other
// threads are doing.
[[noreturn]] void Encerrar(const FimSemRelatorio& fim);

// Starts the limit's clock on a thread of its own: past `prazo`, Encerrar
// with FimPorPrazo (naming the database calls under way).
void IniciarPrazoEstado(std::optional<FormaEstado> forma, std::chrono::seconds prazo);

}  // namespace estado
