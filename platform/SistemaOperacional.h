#pragma once
// The operating system's product name and version number, as the system's
// release information gives them (Linux: os-release; Windows: the product
// name in the registry and the version RtlGetVersion reports). Missing
// information gives empty texts.
#include <string>

namespace platform {

struct InformacaoSistema {
    std::string nomeProduto;    // for example "Debian GNU/Linux 12 (bookworm)", "Windows 10 Pro"
    std::string numeroVersao;   // for example "12", "10.0.19045"
};

InformacaoSistema lerInformacaoSistema();

// Reads an os-release style file (KEY=value lines, values optionally
// quoted): PRETTY_NAME (or NAME) and VERSION_ID.
InformacaoSistema lerOsRelease(const std::string& caminho);

}  // namespace platform
