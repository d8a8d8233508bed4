#pragma once
// Reading a file that another process may replace meanwhile (a whole-file
// write, platform/ArquivoInteiro.h): on Windows the file is opened sharing
// read, write and delete, so that the writer can put a new file under its
// name while this one reads (the standard library's streams of mingw share
// no delete, and a rename over a file they hold fails). On Linux a plain read.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The first `maximo` bytes of the file `caminho` (all of it when smaller);
// nothing when it cannot be opened or read (missing, a folder, no access).
std::optional<std::string> lerArquivo(const std::string& caminho, std::size_t maximo);

}  // namespace platform
