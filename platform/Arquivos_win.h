#pragma once
// The private creations of platform/Arquivos.h with the access list given:
// criarPastaPrivada and acrescentarArquivoPrivado use the current user's,
// a test one that cannot be built, to see that nothing is then created.
#include <string>
#include <string_view>

#include "platform/Windows_win.h"

namespace platform::win {

// criarPastaPrivada with `seguranca`: its erro() when it could not be built.
int criarPastaCom(const std::string& pasta, SegurancaPrivada& seguranca);

// acrescentarArquivoPrivado with `seguranca`: a missing file is not created
// when it could not be built (its erro()); an existing one, whose access is
// already set, is appended to.
int acrescentarArquivoCom(const std::string& caminho, std::string_view texto, SegurancaPrivada& seguranca);

}  // namespace platform::win
