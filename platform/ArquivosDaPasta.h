#pragma once
// Listing the plain files of one folder whose names match a wildcard pattern,
// as the program's file clean-ups need it.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether `nome` matches `padrao`: '*' stands for any run of characters
// (none included), '?' for exactly one; letters are compared without case
// (ASCII letters; other bytes as they are). A pattern ending in ".*" also
// matches a name without any dot ("*.*" matches every name), as the pattern
// "*.*" means every file on the system the program was written for.
bool NomeCombinaComPadrao(std::string_view nome, std::string_view padrao);

// The full paths (folder + name) of the entries of `pasta` that are plain
// files, or links to something other than a folder, and whose names match
// `padrao`. Hidden files (a name beginning with '.'), folders and special
// files (pipes, sockets, devices) are not listed. `pasta` ends in '/'. A
// folder that cannot be read gives what could be read (nothing when it
// cannot be opened). Sorted by name.
std::vector<std::string> ListarArquivos(const std::string& pasta, std::string_view padrao);

}  // namespace platform
