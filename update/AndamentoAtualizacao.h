#pragma once
// How far the updater got with the version it installs, so that a start
// after a kill (of the updater, its start-up test, or the machine) finishes
// or undoes the update instead of leaving it half-way. The updater writes
// the record before each step that matters; the integrator's next start
// reads it (update/ConcluirAtualizacao.h), says in the run log what became
// of the update, and removes it.
//
// The record is the small text file Veltrax/atualizacao_andamento.txt
// ("versao=", "etapa=" and "motivo=", one per line), written whole and
// durable, readable by its owner only. Both programs use it.
#include <optional>
#include <string>

namespace atualizacao {

inline constexpr const char* kArquivoAndamento = "atualizacao_andamento.txt";

enum class EtapaAtualizacao {
    // The start-up tests are under way; the program file is still the old
    // program (the new one is not under its name before it passed).
    Testando,
    // The new program passed its test: it may take the program file's name,
    // and ".old" may go.
    Aprovada,
    // The update did not take place (a failed test, a failed rename); the
    // reason is kept for the next start's run-log line.
    Desfeita,
};

struct AndamentoAtualizacao {
    std::string versao;
    EtapaAtualizacao etapa = EtapaAtualizacao::Testando;
    std::string motivo;
};

// Writes the record (`pastaVeltrax` with trailing '/', created 0700 when
// missing). Returns 0 or the errno of the failed step.
int GravarAndamento(const std::string& pastaVeltrax, const AndamentoAtualizacao& andamento);

// The record, or nothing when there is none or it cannot be read.
std::optional<AndamentoAtualizacao> LerAndamento(const std::string& pastaVeltrax);

void RemoverAndamento(const std::string& pastaVeltrax);

}  // namespace atualizacao
