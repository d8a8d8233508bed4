#pragma once
// Whether a downloaded file is a program this machine runs, checked before
// it is trusted. Each function returns the reason in words (for the run
// log), or an empty text when the file passes.
#include <chrono>
#include <string>

namespace atualizacao {

// The transmitter: not empty, executable for this process (Linux: its
// permission bits, and a folder not mounted noexec; Windows: readable), and
// a format the system starts without help. Linux: an ELF program of this
// machine, or a script whose "#!" interpreter exists and is executable.
// Windows: a PE program of this machine, never a "#!" script nor a file
// named .bat or .cmd (platform/FormatoPrograma.h).
std::string MotivoNaoExecutavel(const std::string& arquivo);

// A program file of the integrator: not empty and a program of this
// system's format for the machine of this process's own executable (ELF:
// class, byte order and machine; PE: machine and optional header), never a
// file named .bat or .cmd on Windows.
std::string MotivoNaoProgramaDestaMaquina(const std::string& arquivo);

inline constexpr std::chrono::seconds kTempoVersao{10};

// Runs `arquivo --versao` without display, with an empty environment, for at
// most `limite`: it must end with exit code 0 having printed exactly
// `versao` on one line.
std::string MotivoVersaoDiferente(const std::string& arquivo, const std::string& versao,
                                  std::chrono::milliseconds limite = kTempoVersao);

}  // namespace atualizacao
