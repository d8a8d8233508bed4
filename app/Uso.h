#pragma once
// The program's usage: the text of "--help", and what a command line the
// program does not understand gives (the status report's own arguments
// included).
#include <string>

namespace app {

// The text of "--help", lines ending in '\n'.
extern const char* const kTextoAjuda;

// Exit code of a command line the program does not understand.
inline constexpr int kCodigoArgumentoDesconhecido = 2;
// Says on standard error which argument is not understood, then the help.
void MostrarArgumentoDesconhecido(const std::string& argumento);

}  // namespace app
