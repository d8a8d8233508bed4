#pragma once
// Comparing file names and paths as the system's file names compare: byte
// for byte on Linux; on Windows without case, as NTFS does.
#include <string>
#include <string_view>

namespace platform {

// Whether two names or paths are the same text for the file system: on
// Linux the same bytes; on Windows the same letters without case, each
// letter on its own as the file system compares it (CompareStringOrdinal
// ignoring case), not by a language's rules.
bool mesmoNome(std::string_view a, std::string_view b);

// Whether two paths name the same file by their text (the files need not
// exist): on Linux the same text; on Windows each made full
// (GetFullPathNameW: separators, "." and "..", the current folder) and,
// where the file exists, spelt with its long names (GetLongPathNameW:
// "PROGRA~1" is "Program Files"), then compared as mesmoNome does.
bool mesmoCaminho(const std::string& a, const std::string& b);

}  // namespace platform
