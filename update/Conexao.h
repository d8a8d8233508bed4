#pragma once
// The connection questions both downloads ask before a request, and the
// proxy prompt.
#include <string>

namespace app {
class TFPrincipal;
}

namespace atualizacao {

// The process's answer: true when the update bucket is on this machine
// itself, or when the machine reaches the Internet (platform/Rede.h).
bool ConexaoDestaMaquina();

// The process's answer: the environment names a proxy for the update
// bucket's address, and "no_proxy" does not exempt its host
// (update/ProxyAmbiente.h).
bool ProxyNoAmbiente();

// The answers of the program's environment (replaced in tests).
bool ExisteConexaoInternet(app::TFPrincipal& principal);
bool ConexaoUsaProxy(app::TFPrincipal& principal);

// Asks the operator for the proxy settings of the downloads, unless a proxy
// server is set already: a question (No: nothing changes), then the host,
// the port (repeated until it is a whole number), the user name and the
// password, each pre-filled with the environment's proxy for the bucket
// (empty, port 0, when it names none). Without a window each prompt keeps
// its pre-filled value.
void ConfigurarProxy(app::TFPrincipal& principal);

// Whether `texto` is a 32-bit signed whole number: an optional sign and
// decimal digits, nothing else, within range. Never throws.
bool EhInteiro(const std::string& texto);

inline constexpr const char* kPerguntaProxy =
    "ATUALIZANDO O INTEGRADOR DO VELTRAX...\r\n"
    "\r\n"
    "Detectamos que sua rede utiliza proxy e, para a continuidade\r\n"
    "do processo, são necessárias algumas informações.\r\n"
    "\r\n"
    "Sua rede utiliza proxy?";
inline constexpr const char* kTituloProxy = "Configuração de Proxy";

}  // namespace atualizacao
