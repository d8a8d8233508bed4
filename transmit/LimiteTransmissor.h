#pragma once
// How long one transmitter run may take before it is ended.
#include <chrono>
#include <optional>
#include <string>

namespace transmissao {

inline constexpr const char* kVariavelLimite = "VELTRAX_TRANSMISSOR_LIMITE";
inline constexpr std::chrono::minutes kLimitePadrao{30};

// The time limit for the value of kVariavelLimite: a whole number of minutes,
// 1 or more, in decimal digits only; no value, 0 or any other text (a sign,
// blanks, a fraction, more than a day's minutes a thousand times) gives
// kLimitePadrao.
std::chrono::milliseconds LimiteTransmissor(const char* valor);

// The limit in force: the environment's, or the one a test put in its place.
std::chrono::milliseconds LimiteTransmissorAtual();

// Tests only: a limit that replaces the environment's (nothing: back to it).
void SubstituirLimiteTransmissor(std::optional<std::chrono::milliseconds> limite);

// "30 min", or "2 s" for a limit that is not whole minutes.
std::string TextoLimite(std::chrono::milliseconds limite);

}  // namespace transmissao
