#pragma once
// Which build of the integrator the process tests start: this Linux build's,
// or, when VELTRAX_TESTE_WINDOWS names the Windows build's bin/ folder, the
// Windows program run by wine (the same tests then check the Windows
// program as a real process, reaching the databases through the Firebird
// server on loopback with the test-only client VELTRAX_TESTE_FBCLIENT).
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestDatabase.h"

namespace testsupport {

// True when the tests start the Windows program.
bool AlvoWindows();

// The Windows program has no embedded engine: it reaches every database
// through the server. `pedido` for the Linux program.
FbMode ModoDoAlvo(FbMode pedido);

// ".exe" for the Windows program, "" otherwise.
std::string SufixoPrograma();

// The integrator's file name in a program folder.
std::string NomeIntegrador();
// The transmitter's file name in Veltrax/.
std::string NomeTransmissor();

// Puts the program into `pasta` (links where the file system allows): on
// Windows with the libraries it loads and the test-only Firebird client
// beside it. Returns the program's path there.
std::filesystem::path InstalarProgramaAlvo(const std::filesystem::path& pasta);

// The local stand-in transmitter's bytes for the target system.
std::string BytesTransmissorAlvo();

// The bytes of the integrator the tests start (InstalarProgramaAlvo).
std::string BytesIntegradorAlvo();

// A file of the Windows build's bin/ folder.
std::filesystem::path ArquivoDaConstrucaoWindows(const std::string& nome);

// Whether a file of a program folder is one of the libraries the Windows
// program loads, which InstalarProgramaAlvo puts beside it.
bool BibliotecaDoAlvo(const std::filesystem::path& arquivo);

// How many processes run the Windows program file `programa` under wine now:
// wine's processes show wine as their executable, and the program's path as
// the first word of their command line (as the starter wrote it: the Unix
// path, or the path on wine's drive Z:).
int ProcessosDoProgramaWindows(const std::filesystem::path& programa);

// The command line that runs `programa` with `argumentos` on this machine:
// the program itself, or wine with the program.
std::vector<std::string> ComandoDoPrograma(const std::filesystem::path& programa,
                                           const std::vector<std::string>& argumentos);

// A folder as the started program names it, with a separator at the end:
// the path itself for the Linux program; for the Windows program under
// wine, the path on wine's drive Z: with Windows' separators.
std::string PastaVistaPeloAlvo(const std::filesystem::path& pasta);
// A file as the started program names it (PastaVistaPeloAlvo without the
// separator at the end).
std::string CaminhoVistoPeloAlvo(const std::filesystem::path& arquivo);

// What the program wrote to its console, with the line ends the Linux
// program writes: the Windows program's C runtime ends console lines with
// CR LF, as Windows programs do.
std::string TextoDoConsole(std::string texto);

// The environment variables a started Windows program needs (wine's prefix
// and quiet settings); empty for the Linux program.
std::vector<std::pair<std::string, std::string>> AmbienteDoAlvo();

}  // namespace testsupport
