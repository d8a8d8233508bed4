#pragma once
// Reads one value from an initialisation file in the Windows format:
// "[section]" lines open a section, "key=value" lines give values. Section
// and key names are compared without regard to case and the first match
// wins; blanks around the value are dropped, and a value wholly enclosed in
// one pair of single or double quotes loses them. Everything else in the
// value (backslashes, colons, commas, semicolons) is kept verbatim. Values
// are cut to 2047 characters. A missing file, section or key gives `padrao`;
// a file of more than 1 MiB is refused (std::runtime_error naming it).
//
// The file may be UTF-8 or single-byte Windows-1252; the result is UTF-8.
#include <string>

namespace app {

std::string LerValorIni(const std::string& caminho, const std::string& secao, const std::string& chave,
                        const std::string& padrao = "");

}  // namespace app
