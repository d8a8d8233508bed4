#pragma once
// Paths are UTF-8 text inside the program. std::filesystem takes a plain
// string in the system's narrow encoding, which on Windows is the ANSI code
// page, not UTF-8: these two carry a path across as UTF-8 on every system
// (on Linux the bytes pass unchanged).
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::filesystem::path caminhoUtf8(std::string_view texto) {
    return std::filesystem::path(std::u8string(texto.begin(), texto.end()));
}

inline std::string textoUtf8(const std::filesystem::path& caminho) {
    const std::u8string u = caminho.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace platform
