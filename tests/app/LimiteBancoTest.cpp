// The database limit and the initial load's procedure limit as the
// environment gives them, and the line of a forced end.
#include "app/LimiteBanco.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(LimiteBanco, WholeSecondsOrTheDefault) {
    struct Caso {
        const char* valor;
        std::chrono::seconds esperado;
    } casos[] = {
        {nullptr, 300s}, {"", 300s},   {"5", 5s},       {"86400", 86400s}, {"86401", 300s}, {"0", 300s},
        {"-5", 300s},    {"+5", 300s}, {" 5", 300s},    {"5s", 300s},      {"1.5", 300s},
        {"99999999999999999999", 300s},
    };
    for (const Caso& c : casos) EXPECT_EQ(app::LimiteBanco(c.valor, 300s), c.esperado) << (c.valor ? c.valor : "(null)");
}

TEST(LimiteBanco, TheForcedEndSaysWhatTheProcessWaitedFor) {
    EXPECT_EQ(app::LinhaEncerramentoForcado(34s, "o banco de dados x.fdb (fetch, há 40 s)"),
              "Encerramento forçado: o pedido de encerramento não foi atendido em 34 s; o Integrador esperava o "
              "banco de dados x.fdb (fetch, há 40 s).");
    EXPECT_NE(app::LinhaEncerramentoForcado(34s, "").find("esperava o fim da etapa em andamento"), std::string::npos);
}

}  // namespace
