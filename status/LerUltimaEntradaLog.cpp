/*
 * Picks the newest run-log file by modification time, among the names NomeDeLogDoPrograma accepts.
 * Reads that file whole and keeps the last line that starts with a time stamp. The stamp becomes
 * an instant through InstanteLocal, and the name relative to the folder is stored with it.
 */
#include "status/LerUltimaEntradaLog.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/RetencaoLogs.h"
#include "platform/ArquivosDaPasta.h"
#include "platform/CaminhoUtf8.h"
#include "status/Instantes.h"

namespace estado {
namespace {

// Anchored at the line's start: six numeric groups in "yyyy-mm-dd HH-nn-ss - ". The whole match,
// including the trailing " - ", is cut from the text.
const std::regex kInicioEntrada(R"(^(\d{4})-(\d{2})-(\d{2}) (\d{2})-(\d{2})-(\d{2}) - )");

// The newest file whose name is a run log's, with its modification time.
std::optional<std::string> arquivoMaisRecente(const std::string& pasta) {
    std::optional<std::string> escolhido;
    std::filesystem::file_time_type maisRecente{};
    for (const std::string& caminho : platform::ListarArquivos(pasta, "integrador-*.log")) {
        long id = 0;
        // The name is taken after the folder's prefix. A name the parser refuses, or one whose id
        // is 0, is skipped.
        if (!app::NomeDeLogDoPrograma(caminho.substr(pasta.size()), &id) || id == 0) continue;
        std::error_code ec;
        const auto quando = std::filesystem::last_write_time(platform::caminhoUtf8(caminho), ec);
        if (ec) continue;
        // With >=, a later-listed file with the same time replaces the earlier one.
        if (!escolhido || quando >= maisRecente) {
            escolhido = caminho;
            maisRecente = quando;
        }
    }
    return escolhido;
}

// A CR, an LF or a CR LF ends a line: an entry's parts are separated by CRs.
std::optional<EntradaLog> ultimaEntrada(std::string texto) {
    // A CR LF becomes two line ends. The empty line between them cannot match and is skipped.
    for (char& c : texto)
        if (c == '\r') c = '\n';
    std::optional<EntradaLog> r;
    std::istringstream linhas(texto);
    std::string linha;
    while (std::getline(linhas, linha)) {
        std::smatch m;
        if (!std::regex_search(linha, m, kInicioEntrada)) continue;
        db::DateTime d{};
        d.year = std::stoi(m[1]);
        d.month = std::stoi(m[2]);
        d.day = std::stoi(m[3]);
        d.hour = std::stoi(m[4]);
        d.minute = std::stoi(m[5]);
        d.second = std::stoi(m[6]);
        // Each match overwrites r, so the last dated line wins. Undated lines are the entry's
        // other parts, so only the text after the stamp is kept. arquivo is left empty for the
        // caller to fill.
        r = EntradaLog{InstanteLocal(d), linha.substr(m.length(0)), ""};
    }
    return r;
}

}  // namespace

std::optional<EntradaLog> LerUltimaEntradaLog(const std::string& pastaLogs) {
    const std::optional<std::string> arquivo = arquivoMaisRecente(pastaLogs);
    if (!arquivo) return std::nullopt;
    std::ifstream in(platform::caminhoUtf8(*arquivo), std::ios::binary);
    std::stringstream conteudo;
    conteudo << in.rdbuf();
    std::optional<EntradaLog> e = ultimaEntrada(conteudo.str());
    // Assumes every listed path begins with pastaLogs exactly as given, as arquivoMaisRecente also
    // does.
    if (e) e->arquivo = arquivo->substr(pastaLogs.size());
    return e;
}

}  // namespace estado
