/*
 * Maps the arguments to a Comando by looking only at the first one, with exact and case-sensitive
 * option names.
 */
#include "startup/LinhaComando.h"

#include "app/TFPrincipal.h"

namespace app {

Comando AnalisarLinhaComando(const std::vector<std::string>& argumentos) {
    // Checked before the empty test and the option names.
    if (EhModoAutomatico(argumentos)) return Comando::Automatico;
    if (argumentos.empty()) return Comando::Janela;
    const std::string& primeiro = argumentos.front();
    if (primeiro == "--carga-inicial") return Comando::CargaInicial;
    if (primeiro == "--sincronizar") return Comando::Sincronizar;
    if (primeiro == "--estado") return Comando::Estado;
    if (primeiro == "--help" || primeiro == "-h") return Comando::Ajuda;
    if (primeiro == "--versao") return Comando::Versao;
    // "-x" gives Desconhecido, while "pasta" or an empty string gives Janela.
    if (!primeiro.empty() && primeiro.front() == '-') return Comando::Desconhecido;
    return Comando::Janela;
}

}  // namespace app
