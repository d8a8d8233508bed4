#pragma once
// The names a folder holds as the operating system keeps them, to check that
// a name reached the disk as the program meant it: on Windows the UTF-16
// names FindFirstFileW gives, turned into UTF-8 by the system's own
// conversion (a name that went through the ANSI code page shows there as
// "AÃ§Ã£o" or with '?'); elsewhere the names' bytes as they are.
#include <set>
#include <string>

namespace testsupport {

// The entries of the folder `pasta` (UTF-8; a trailing separator is fine),
// "." and ".." left out. Throws std::runtime_error when it cannot be listed.
std::set<std::string> NomesNoDisco(const std::string& pasta);

}  // namespace testsupport
