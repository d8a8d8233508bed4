/*
 * Converts between the databases' zone-less local date-times and system_clock instants, using the
 * C time functions and the platform's local-time helpers. Also writes instants and durations as
 * text. Instants are floored to whole seconds before any conversion, so fractions of a second
 * never show.
 */
#include "status/Instantes.h"

#include <cstdio>
#include <ctime>
#include "platform/HoraLocal.h"

namespace estado {
namespace {

// Flooring first gives whole seconds whatever to_time_t does with a fraction.
std::time_t segundos(Instante instante) {
    return std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(instante));
}

std::tm tmLocal(Instante instante) { return platform::horaLocal(segundos(instante)); }

std::string dataHora(const std::tm& l, char separador) {
    char texto[80];
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02d%c%02d:%02d:%02d", l.tm_year + 1900, l.tm_mon + 1,
                  l.tm_mday, separador, l.tm_hour, l.tm_min, l.tm_sec);
    return texto;
}

std::string plural(std::int64_t n, const char* singular, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? singular : varios);
}

}  // namespace

Instante InstanteLocal(const db::DateTime& d) {
    std::tm l{};
    l.tm_year = d.year - 1900;
    l.tm_mon = d.month - 1;
    l.tm_mday = d.day;
    l.tm_hour = d.hour;
    l.tm_min = d.minute;
    l.tm_sec = d.second;
    // With -1, mktime itself decides whether daylight saving applies to that local date and time.
    l.tm_isdst = -1;  // as the zone's rules say for that date
    return std::chrono::system_clock::from_time_t(std::mktime(&l));
}

db::DateTime DataHoraLocal(Instante instante) {
    const std::tm l = tmLocal(instante);
    return {l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec};
}

std::string TextoIso8601(Instante instante) {
    const std::tm l = tmLocal(instante);
    const long deslocamento = platform::deslocamentoUtc(segundos(instante));
    // The sign and the magnitude are split. An offset of -10800 s gives 180 minutes, so "-03:00";
    // 19800 s gives 330, so "+05:30".
    const long minutos = (deslocamento < 0 ? -deslocamento : deslocamento) / 60;
    char zona[48];
    std::snprintf(zona, sizeof zona, "%c%02ld:%02ld", deslocamento < 0 ? '-' : '+', minutos / 60, minutos % 60);
    return dataHora(l, 'T') + zona;
}

std::string TextoLocal(Instante instante) { return dataHora(tmLocal(instante), ' '); }

std::int64_t SegundosEntre(Instante desde, Instante ate) {
    // Floored, not truncated: a difference of -0.5 s counts as -1, so anything later than `ate` is
    // negative.
    return std::chrono::floor<std::chrono::seconds>(ate - desde).count();
}

std::string TextoDuracao(std::int64_t segundos) {
    // A negative value is written as its magnitude plus the suffix: -90 gives "1 min no futuro".
    if (segundos < 0) return TextoDuracao(-segundos) + " no futuro";
    // 93784 s gives 1 day, 2 h and 3 min, written "1 dia 2 h": minutes are dropped once there are
    // days. 11100 s gives "3 h 05 min".
    const std::int64_t dias = segundos / 86400, horas = segundos % 86400 / 3600, minutos = segundos % 3600 / 60;
    if (dias > 0) return plural(dias, "dia", "dias") + " " + std::to_string(horas) + " h";
    if (horas > 0) {
        char texto[32];
        std::snprintf(texto, sizeof texto, "%lld h %02lld min", static_cast<long long>(horas),
                      static_cast<long long>(minutos));
        return texto;
    }
    if (minutos > 0) return std::to_string(minutos) + " min";
    return std::to_string(segundos) + " s";
}

}  // namespace estado
