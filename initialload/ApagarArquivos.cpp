#include "initialload/ApagarArquivos.h"

#include <filesystem>
#include <system_error>

#include "platform/ArquivosDaPasta.h"

namespace cargainicial {

bool ApagarArquivos(const std::string& pasta, const std::string& extensao) {
    bool todos = true;
    for (const std::string& caminho : platform::ListarArquivos(pasta, "*." + extensao)) {
        std::error_code ec;
        // A file that vanished meanwhile is no failure: remove() reports none.
        std::filesystem::remove(caminho, ec);
        if (ec) todos = false;
    }
    return todos;
}

}  // namespace cargainicial
