#pragma once
// The updater program, carried inside the integrator: the build puts the
// bytes of the VELTRAX_Atualizador executable into this program unchanged.
#include <string_view>

namespace atualizacao {

std::string_view BytesAtualizador();

}  // namespace atualizacao
