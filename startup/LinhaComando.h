#pragma once
// What the command line asks of the program.
#include <string>
#include <vector>

#include "app/Uso.h"

namespace app {

enum class Comando {
    Janela,        // no argument (or an argument that is not an option): the window
    Automatico,    // first argument "TALU" in any letter case: one run, no window
    Sincronizar,   // first argument "--sincronizar": TALU's run for a scheduler (reasons, exit code)
    CargaInicial,  // first argument "--carga-inicial": the initial load without window or question
    Estado,        // first argument "--estado": the status report (its own arguments follow)
    Ajuda,         // first argument "--help" or "-h"
    Versao,        // first argument "--versao": the program's version alone on one line
    Desconhecido,  // first argument another option (beginning with '-')
};

// Only the first argument counts, as for "TALU"; the rest are ignored
// (except by the status report, which reads its own).
Comando AnalisarLinhaComando(const std::vector<std::string>& argumentos);

}  // namespace app
