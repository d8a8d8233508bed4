#pragma once
// Reading a small file that comes from outside the program (the host's
// configuration file): a file far larger than such a file can be is refused
// before it is read, so a damaged or foreign file never fills the memory.
#include <cstddef>
#include <optional>
#include <string>

namespace app {

inline constexpr std::size_t kLimiteArquivoExterno = 1024 * 1024;

// The whole content of `caminho`; nothing when it cannot be opened or read. Throws
// std::runtime_error naming the file and its size when it holds more than
// `limite` bytes (at most `limite` + 1 bytes are ever read).
std::optional<std::string> LerArquivoPequeno(const std::string& caminho, std::size_t limite = kLimiteArquivoExterno);

}  // namespace app
