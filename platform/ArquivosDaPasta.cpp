/*
 * Lists the plain files of one folder whose names match a wildcard pattern. combina does the
 * matching with a single retry point, NomeCombinaComPadrao adds the rule that a trailing ".*" also
 * accepts a name with no dot, and ListarArquivos walks the folder, skips hidden entries and
 * non-files, and returns sorted full paths.
 */
#include "platform/ArquivosDaPasta.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/CaminhoUtf8.h"

namespace platform {
namespace {

char minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Classic wildcard matching with one back-tracking point per '*'.
bool combina(std::string_view nome, std::string_view padrao) {
    size_t n = 0, p = 0;
    size_t estrela = std::string_view::npos, retorno = 0;
    while (n < nome.size()) {
        if (p < padrao.size() && (padrao[p] == '?' || minuscula(padrao[p]) == minuscula(nome[n]))) {
            ++n;
            ++p;
        } else if (p < padrao.size() && padrao[p] == '*') {
            estrela = p++;
            retorno = n;
        } else if (estrela != std::string_view::npos) {
            p = estrela + 1;
            n = ++retorno;
        } else {
            return false;
        }
    }
    while (p < padrao.size() && padrao[p] == '*') ++p;
    return p == padrao.size();
}

}  // namespace

bool NomeCombinaComPadrao(std::string_view nome, std::string_view padrao) {
    if (combina(nome, padrao)) return true;
    // For "LEIAME" against "*.*", combina fails because there is no dot; the name has none, so "*"
    // is tried, and it matches.
    const bool terminaEmPontoEstrela = padrao.size() >= 2 && padrao.substr(padrao.size() - 2) == ".*";
    return terminaEmPontoEstrela && nome.find('.') == std::string_view::npos &&
           combina(nome, padrao.substr(0, padrao.size() - 2));
}

std::vector<std::string> ListarArquivos(const std::string& pasta, std::string_view padrao) {
    namespace fs = std::filesystem;
    std::vector<std::string> nomes;
    std::error_code ec;
    fs::directory_iterator lista(caminhoUtf8(pasta), ec);
    for (; !ec && lista != fs::directory_iterator(); lista.increment(ec)) {
        const std::string nome = textoUtf8(lista->path().filename());
        if (nome.empty() || nome.front() == '.' || !NomeCombinaComPadrao(nome, padrao)) continue;
        std::error_code ecTipo;
        const fs::file_status tipo = lista->symlink_status(ecTipo);
        if (ecTipo) continue;
        bool arquivo = fs::is_regular_file(tipo);
        // A link is judged by its target. A dangling link gives a not-found status, which is no
        // folder, so it is listed.
        if (fs::is_symlink(tipo)) arquivo = !fs::is_directory(lista->status(ecTipo));  // a dangling link too
        if (arquivo) nomes.push_back(nome);
    }
    // Sorting happens before the shared folder prefix is added and compares bytes, so "Z" comes
    // before "a".
    std::sort(nomes.begin(), nomes.end());
    for (std::string& nome : nomes) nome = pasta + nome;
    return nomes;
}

}  // namespace platform
