#include "transmit/PastaVazia.h"

#include <filesystem>

#include "platform/CaminhoUtf8.h"

namespace transmissao {

bool PastaVazia(const std::string& pasta) {
    // The listing never yields "." and "..": any entry at all is content.
    std::error_code ec;
    std::filesystem::directory_iterator lista(platform::caminhoUtf8(pasta), ec);
    return !ec && lista == std::filesystem::directory_iterator();
}

}  // namespace transmissao
