// A stand-in for a published build of the integrator, for the self-update
// tests: an ELF program of this machine whose answers are set by a last line
// appended to its file, "veltrax-teste versao=<V> estado=<ok|falha|trava|N>":
//   --versao  prints V alone on one line, exit code 0;
//   --estado  exit code 0 ("ok"), ends by SIGSEGV ("falha"), never ends
//             ("trava"), or exit code N (a number);
//   anything else: exit code N for a number, 0 otherwise.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

std::string Valor(const std::string& linha, const std::string& chave) {
    const auto i = linha.find(chave + "=");
    if (i == std::string::npos) return {};
    const auto inicio = i + chave.size() + 1;
    return linha.substr(inicio, linha.find_first_of(" \n", inicio) - inicio);
}

}  // namespace

int main(int argc, char** argv) {
    std::ifstream f("/proc/self/exe", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto marca = bytes.rfind("\nveltrax-teste ");
    const std::string linha = marca == std::string::npos ? std::string() : bytes.substr(marca + 1);
    if (argc > 1 && std::strcmp(argv[1], "--versao") == 0) {
        std::printf("%s\n", Valor(linha, "versao").c_str());
        return 0;
    }
    const std::string estado = Valor(linha, "estado");
    const bool numero = !estado.empty() && estado.find_first_not_of("0123456789") == std::string::npos;
    if (argc > 1 && std::strcmp(argv[1], "--estado") == 0) {
        if (estado == "falha") std::raise(SIGSEGV);
        if (estado == "trava")
            for (;;) ::pause();
    }
    return numero ? std::stoi(estado) : 0;
}
