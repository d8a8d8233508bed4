#pragma once
// Whether a downloaded file is a program this machine runs, checked before
// it is trusted. Each function returns the reason in words (for the run
// log), or an empty text when the file passes.
#include <chrono>
#include <string>

namespace atualizacao {

// The transmitter: not empty, executable for this process (its permission
// bits, and a folder not mounted noexec), and a format the system starts
// without help: an ELF program of this machine's architecture, or a script
// whose "#!" interpreter exists and is executable.
std::string MotivoNaoExecutavel(const std::string& arquivo);

// A program file of the integrator: not empty and an ELF program of this
// machine's architecture (class, byte order and machine of this process's
// own executable).
std::string MotivoNaoProgramaDestaMaquina(const std::string& arquivo);

inline constexpr std::chrono::seconds kTempoVersao{10};

// Runs `arquivo --versao` without display, with an empty environment, for at
// most `limite`: it must end with exit code 0 having printed exactly
// `versao` on one line.
std::string MotivoVersaoDiferente(const std::string& arquivo, const std::string& versao,
                                  std::chrono::milliseconds limite = kTempoVersao);

}  // namespace atualizacao
