#pragma once
// Program files as this system names them: Windows by "<name>.exe", Linux by
// the bare name. Every program file and every program object of the update
// bucket (the integrator, its downloaded versions, the updater, the
// transmitter) is named through nomePrograma, and messages name them the
// same way.
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr const char* kSufixoPrograma = ".exe";
#else
inline constexpr const char* kSufixoPrograma = "";
#endif

// `base` as a program file of this system: "sendQueue.exe" on Windows,
// "sendQueue" on Linux.
inline std::string nomePrograma(std::string_view base) { return std::string(base) + kSufixoPrograma; }

// `nome` without this system's program suffix when it ends in it after
// something else: "VELTRAX_IntegradorV2.01.exe" gives
// "VELTRAX_IntegradorV2.01" on Windows; any other name comes back unchanged.
inline std::string semSufixoPrograma(std::string_view nome) {
    const std::string_view sufixo = kSufixoPrograma;
    if (nome.size() > sufixo.size() && nome.ends_with(sufixo)) nome.remove_suffix(sufixo.size());
    return std::string(nome);
}

}  // namespace platform
