#pragma once
// Instants of the status report: the host databases' date-times (local time
// without a zone) turned into instants, and instants written for people and
// for machines. Local time is the machine's time zone (TZ).
#include <cstdint>
#include <string>

#include "db/Value.h"
#include "status/EstadoIntegrador.h"

namespace estado {

// The instant of a local date and time as the databases store it.
Instante InstanteLocal(const db::DateTime& dataHora);
// The local date and time of an instant, whole seconds.
db::DateTime DataHoraLocal(Instante instante);

// "2024-05-10T14:00:00-03:00": ISO 8601, local time with its offset from UTC.
std::string TextoIso8601(Instante instante);
// "2024-05-10 14:00:00": local time.
std::string TextoLocal(Instante instante);

// Whole seconds from `desde` to `ate`; negative when `desde` is later.
std::int64_t SegundosEntre(Instante desde, Instante ate);
// A duration for people: "40 s", "12 min", "3 h 05 min", "2 dias 4 h"; a
// negative one as the same followed by " no futuro".
std::string TextoDuracao(std::int64_t segundos);

}  // namespace estado
