#pragma once
// The version of the program that was last discarded, and why: a download
// that was not the published program (checksum, not a program for this
// machine, another version), could not be written (disk full), or a new
// program that failed its start-up test after the swap. Such a version is
// not fetched again for 24 hours, so a broken release costs one download a
// day instead of one at every start; a version other than the discarded one
// is tried at once.
//
// The record is the small text file Veltrax/atualizacao_descartada.txt
// ("versao=", "motivo=" and "quando=" in seconds since 1970, one per line),
// written whole and durable, readable by its owner only. Both the
// integrator and the updater write it.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace atualizacao {

inline constexpr const char* kArquivoVersaoDescartada = "atualizacao_descartada.txt";
inline constexpr std::int64_t kSegundosDescarte = 24 * 60 * 60;

struct VersaoDescartada {
    std::string versao;
    std::string motivo;
    std::int64_t quando = 0;
};

// Records `versao` as discarded now (`pastaVeltrax` with trailing '/',
// created 0700 when missing). Returns 0 or the errno of the failed step.
int GravarVersaoDescartada(const std::string& pastaVeltrax, const std::string& versao, const std::string& motivo,
                           std::time_t agora = std::time(nullptr));

// The record, or nothing when there is none or it cannot be read.
std::optional<VersaoDescartada> LerVersaoDescartada(const std::string& pastaVeltrax);

// Whether `versao` was discarded less than 24 hours before `agora` (either
// way: a clock set back does not make the wait longer than a day from then).
bool DescartadaRecentemente(const std::string& pastaVeltrax, const std::string& versao,
                            std::time_t agora = std::time(nullptr));

}  // namespace atualizacao
