#pragma once
// What a failing or hanging transmitter leaves in the run log, shared by the
// Linux tests (scripts as transmitters, LimiteTransmissorTest.cpp) and the
// Windows ones (a Windows stand-in under wine, tests/windows/): one table of
// what the transmitter writes and how it ends, and the lines expected of it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace transmissao::teste {

// A transmitter that empties the queue folder, writes `erroPadrao` on its
// standard error byte for byte and ends with `codigo`.
struct CasoFimTransmissor {
    const char* nome;
    std::string erroPadrao;
    int codigo;
    std::string linha;  // the run-log line expected; "": none
};

inline std::vector<CasoFimTransmissor> CasosFimTransmissor() {
    const std::string saida = "Transmissor terminou com código de saída ";
    const std::string erro = " Última linha de erro: ";
    // A line longer than the 1000 bytes kept of it, cut inside a two-byte
    // character: the line keeps whole characters only.
    const std::string longa = std::string(999, 'a') + "ção";
    return {
        {"lines ending in LF, then a blank line", "primeira linha\nconexão recusada\n\n", 3,
         saida + "3." + erro + "conexão recusada"},
        {"lines ending in CR LF, as Windows programs write them",
         "primeira linha\r\nFalha na autenticação: usuário não autorizado\r\n", 3,
         saida + "3." + erro + "Falha na autenticação: usuário não autorizado"},
        {"last line without an end", "aviso\r\núltima sem fim", 2, saida + "2." + erro + "última sem fim"},
        {"much more output than a pipe holds",
         [] {
             std::string s;
             for (int i = 0; i < 2000; ++i) s += "linha de progresso " + std::to_string(i) + " ção\r\n";
             return s + "envio falhou\r\n";
         }(),
         4, saida + "4." + erro + "envio falhou"},
        {"a line over the length kept", longa + "\r\n", 5, saida + "5." + erro + std::string(999, 'a')},
        {"error status without output", "", 1, saida + "1."},
        {"exit 0 with output", "aviso: nada a enviar\r\n", 0, ""},
    };
}

// The run log after one case: the case's line alone, or nothing.
inline void EsperarLinhaDoCaso(const std::vector<std::string>& log, const std::string& linha) {
    if (linha.empty())
        EXPECT_TRUE(log.empty()) << log.front();
    else
        EXPECT_EQ(log, std::vector<std::string>{linha});
}

// A short time limit for a transmitter that hangs, and the run-log line of
// a run ended at it (the limit rounded up to whole seconds).
inline constexpr std::chrono::milliseconds kLimiteCurto{1500};
inline const std::string kLinhaLimiteCurto =
    "Envio interrompido: o transmissor não terminou em 2 s e foi encerrado. Os arquivos não enviados ficam na "
    "pasta da fila para a próxima sincronização.";

}  // namespace transmissao::teste
