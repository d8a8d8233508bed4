// Instants of the status report: the databases' local date-times, ISO 8601
// with the zone's offset, and durations for people.
#include "status/Instantes.h"

#include <gtest/gtest.h>

#include "status/FusoHorario.h"

namespace {

using estado::Instante;

// Each case sets its zone, turns a local date-time into an instant, then checks the ISO text and
// the way back to the same local date-time. In the CET rule, 2024-07-15 falls between the last
// Sunday of March and the last Sunday of October, so it gets +02:00; 2024-01-15 keeps +01:00.
TEST(Instantes, Iso8601CarriesTheZonesOffsetForThatDate) {
    struct Caso {
        const char* tz;
        db::DateTime local;
        const char* iso;
    };
    const Caso casos[] = {
        {"<-03>3", {2024, 5, 10, 14, 0, 0}, "2024-05-10T14:00:00-03:00"},
        {"UTC0", {2024, 1, 2, 3, 4, 5}, "2024-01-02T03:04:05+00:00"},
        {"<+0530>-5:30", {2023, 12, 31, 23, 59, 59}, "2023-12-31T23:59:59+05:30"},
        // A zone with summer time: each date gets its own offset.
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 1, 15, 12, 0, 0}, "2024-01-15T12:00:00+01:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 7, 15, 12, 0, 0}, "2024-07-15T12:00:00+02:00"},
    };
    for (const Caso& c : casos) {
        // Built inside the loop so that each case's zone is put back when its iteration ends,
        // before the next case sets its own.
        testsupport::FusoHorario fuso(c.tz);
        const Instante instante = estado::InstanteLocal(c.local);
        EXPECT_EQ(estado::TextoIso8601(instante), c.iso) << c.tz;
        EXPECT_EQ(estado::DataHoraLocal(instante), c.local) << c.tz;
    }
}

TEST(Instantes, SecondsBetweenTwoLocalTimesAreExactAcrossDays) {
    testsupport::FusoHorario fuso("<-03>3");
    const Instante antes = estado::InstanteLocal({2024, 5, 8, 9, 30, 0});
    const Instante depois = estado::InstanteLocal({2024, 5, 10, 14, 0, 0});
    // From 2024-05-08 09:30 to 2024-05-10 14:00 is 2 days, 4 h and 30 min, which is 189000 s;
    // swapping the arguments gives the negative.
    EXPECT_EQ(estado::SegundosEntre(antes, depois), 2 * 86400 + 4 * 3600 + 30 * 60);
    EXPECT_EQ(estado::SegundosEntre(depois, antes), -(2 * 86400 + 4 * 3600 + 30 * 60));
    // Fractions of a second of the clock are dropped, never rounded up.
    EXPECT_EQ(estado::SegundosEntre(antes, antes + std::chrono::milliseconds(999)), 0);
}

// Each unit truncates: 3599 s gives 59 min, the 30 min of 189000 s vanish in "2 dias 4 h", and -90
// s reads as 1 min in the future.
TEST(Instantes, DurationsForPeople) {
    struct Caso {
        std::int64_t segundos;
        const char* texto;
    };
    const Caso casos[] = {
        {0, "0 s"},
        {59, "59 s"},
        {60, "1 min"},
        {3599, "59 min"},
        {3600, "1 h 00 min"},
        {3 * 3600 + 5 * 60 + 59, "3 h 05 min"},
        {86399, "23 h 59 min"},
        {86400, "1 dia 0 h"},
        {2 * 86400 + 4 * 3600 + 30 * 60, "2 dias 4 h"},
        {-90, "1 min no futuro"},
    };
    for (const Caso& c : casos) EXPECT_EQ(estado::TextoDuracao(c.segundos), c.texto) << c.segundos;
}

}  // namespace
