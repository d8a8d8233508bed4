#pragma once
// The operating system's product name and version number, as the system's
// release information gives them (Linux: os-release; Windows: the product
// name in the registry, read for the build number RtlGetVersion reports, and
// that version). Missing information gives empty texts.
#include <string>

namespace platform {

struct InformacaoSistema {
    std::string nomeProduto;    // for example "Debian GNU/Linux 12 (bookworm)", "Windows 10 Pro"
    std::string numeroVersao;   // for example "12", "10.0.19045"
};

InformacaoSistema lerInformacaoSistema();

// The product name Windows is shown by: the registry's `nomeProduto`, which
// still says "Windows 10" on Windows 11 (it was never changed there), with
// "Windows 10" read as "Windows 11" from build 22000 on, the edition words
// kept ("Windows 10 Pro" of build 22631 is "Windows 11 Pro"); any other name
// as it is, and "Microsoft Windows" for none.
std::string nomeProdutoWindows(const std::string& nomeProduto, unsigned long build);

// Reads an os-release style file (KEY=value lines, values optionally
// quoted): PRETTY_NAME (or NAME) and VERSION_ID.
InformacaoSistema lerOsRelease(const std::string& caminho);

}  // namespace platform
