/*
 * Holds the parts of whole-file writing that do not depend on the platform. These are the one-call
 * write built on ArquivoEmGravacao, the naming of temporary files with this process's id, and the
 * cleanup. The cleanup reads that id back to remove files whose writer no longer runs.
 */
#include "platform/ArquivoInteiro.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/CaminhoUtf8.h"
#include "platform/Processo.h"

namespace platform {

int gravarArquivoInteiro(const std::string& pasta, const std::string& nome, std::string_view conteudo,
                         Durabilidade durabilidade, Permissao permissao) {
    // After a failed write or concluir, the object's destructor does the cleanup.
    ArquivoEmGravacao arquivo(pasta, nome, durabilidade, permissao);
    if (int erro = arquivo.escrever(conteudo)) return erro;
    return arquivo.concluir();
}

std::string nomeTemporario(const std::string& nome) {
    // The counter tells apart the calls of this process (two threads writing
    // the same name), the random number those of an earlier process that had
    // the same id and left its file behind.
    static std::atomic<std::uint32_t> contador{0};
    thread_local std::mt19937 sorteio{std::random_device{}()};
    char marca[24];
    // For example, the third call in process 4242 for "dados" with random 0x0000beef gives
    // ".dados.3-0000beef.tmp-4242".
    std::snprintf(marca, sizeof marca, "%x-%08x", static_cast<unsigned>(++contador), static_cast<unsigned>(sorteio()));
    return "." + nome + "." + marca + ".tmp-" + std::to_string(idProcesso());
}

long processoDoTemporario(std::string_view nome) {
    // rfind takes the last marker, so ".a.tmp-1.tmp-42" yields 42; trailing non-digits
    // (".tmp-42x"), no digits, or a value of zero or less yield 0.
    const auto marca = nome.rfind(".tmp-");
    if (marca == std::string_view::npos) return 0;
    const std::string_view digitos = nome.substr(marca + 5);
    long id = 0;
    auto r = std::from_chars(digitos.data(), digitos.data() + digitos.size(), id);
    if (digitos.empty() || r.ec != std::errc() || r.ptr != digitos.data() + digitos.size()) return 0;
    return id > 0 ? id : 0;
}

void removerTemporariosAbandonados(const std::string& pasta) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator i(caminhoUtf8(pasta), ec); !ec && i != fs::directory_iterator(); i.increment(ec)) {
        const std::string nome = textoUtf8(i->path().filename());
        if (nome.size() < 2 || nome[0] != '.') continue;
        const long dono = processoDoTemporario(nome);
        std::error_code ecRemover;
        // A file is removed only when its id is positive and that process no longer exists; a
        // failed removal is ignored.
        if (dono > 0 && !processoExiste(dono)) fs::remove(i->path(), ecRemover);
    }
}

}  // namespace platform
