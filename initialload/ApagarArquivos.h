#pragma once
// Deleting the files of a folder by extension (the initial load clears the
// queue folder with it).
#include <string>

namespace cargainicial {

// Deletes the plain files of `pasta` (with trailing '/') whose names match
// "*." + `extensao` without regard to letter case; "*" as extension matches
// every file (see platform::NomeCombinaComPadrao). Hidden files (a leading
// dot), folders and special files are left alone. True unless a deletion
// failed; the other files are still deleted then. A folder without matching
// files, or one that cannot be read, gives true (the caller looks at the
// folder afterwards).
bool ApagarArquivos(const std::string& pasta, const std::string& extensao);

}  // namespace cargainicial
