#pragma once
// "--estado --verificar": the status report as a monitoring check (the
// plugin convention of Nagios, Icinga, Zabbix and the like): one line,
// "VELTRAX <STATE> - <words> | <name>=<value>;<warn>;<crit>;<min> ...", and
// the state as the exit code.
#include <optional>
#include <string>
#include <vector>

#include "status/EstadoIntegrador.h"

namespace estado {

enum class Situacao { Ok = 0, Aviso = 1, Critico = 2, Desconhecido = 3 };  // value = exit code

struct LimitesVerificacao {
    int avisoMinutos = 60;
    int criticoMinutos = 240;
};

struct Verificacao {
    Situacao situacao = Situacao::Desconhecido;
    std::string linha;  // without line end
};

// WARNING when the oldest pending entry of either queue, or the last run's
// end, is older than the warning limit, or entries were given up within the
// last 24 hours; CRITICAL when older than the critical limit (no run's end
// at all counts as older); OK otherwise. The performance data carry the
// pending counts, the oldest pending entry's age, the last end's age and the
// entries given up within the last day.
Verificacao Verificar(const EstadoIntegrador& e, const LimitesVerificacao& limites);

// UNKNOWN with `motivo` (its first line) as the words.
Verificacao VerificacaoDesconhecida(const std::string& motivo);

// The arguments after "--verificar": "[--aviso MIN] [--critico MIN]", whole
// minutes, the warning limit not above the critical one. The reason as
// text when they are not understood.
struct LimitesOuErro {
    std::optional<LimitesVerificacao> limites;
    std::string erro;
};
LimitesOuErro AnalisarLimites(const std::vector<std::string>& argumentos);

std::string NomeSituacao(Situacao s);  // "OK", "WARNING", "CRITICAL", "UNKNOWN"

}  // namespace estado
