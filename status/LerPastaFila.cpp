/*
 * Counts the "*.json" documents in the queue folder, keeps the oldest one's modification time, and
 * checks whether the transmitter's path exists. Errors are taken through error_code and never
 * thrown. A file gone between listing and stat is skipped. A failed exists check counts as absent.
 */
#include "status/LerPastaFila.h"

#include <filesystem>

#include "platform/ArquivosDaPasta.h"
#include "platform/CaminhoUtf8.h"

namespace estado {
namespace {

std::optional<Instante> modificadoEm(const std::string& caminho) {
    std::error_code ec;
    const auto quando = std::filesystem::last_write_time(platform::caminhoUtf8(caminho), ec);
    if (ec) return std::nullopt;  // gone since the listing: delivered meanwhile
    // file_clock's time is converted to sys time and then cast to system_clock's own duration,
    // which Instante uses.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(quando));
}

}  // namespace

EstadoPastaFila LerPastaFila(const app::PastasTrabalho& pastas) {
    EstadoPastaFila p;
    for (const auto& caminho : platform::ListarArquivos(pastas.PastaFila, "*.json")) {
        const std::optional<Instante> quando = modificadoEm(caminho);
        if (!quando) continue;
        ++p.documentos;
        // The first document found sets the minimum; each later one replaces it only if strictly
        // older.
        if (!p.maisAntigo || *quando < *p.maisAntigo) p.maisAntigo = quando;
    }
    std::error_code ec;
    p.sendQueueExiste = std::filesystem::exists(platform::caminhoUtf8(pastas.CaminhoSendQueue), ec);
    return p;
}

}  // namespace estado
