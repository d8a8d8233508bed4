#include "app/Inicio.h"

#include <exception>

#include "errorreport/TratadorErros.h"

namespace app {

bool IniciarComRelatorio(TFPrincipal& principal, const std::vector<std::string>& argumentos) {
    try {
        principal.FormCreate(argumentos);
        return true;
    } catch (...) {
        relatorioerro::TratarErroNaoTratado(std::current_exception());
        return false;
    }
}

}  // namespace app
