#include "update/VerificarAtualizacao.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/TFPrincipal.h"
#include "update/ArquivoVersoes.h"
#include "update/AtualizadorEmbutido.h"
#include "update/Conexao.h"
#include "update/EnderecoAtualizacoes.h"
#include "update/GravarPrograma.h"

namespace atualizacao {
namespace {

// The new version's program file, or nothing when it is not the one whose
// checksum was published (said in the run log).
std::optional<std::string> BaixarNovaVersao(app::TFPrincipal& p, const Atualizacao& nova) {
    std::string bytes = p.IdHTTP.Get(UrlObjeto(ObjetoPrograma(nova.versao)));
    if (ConfereSha256(bytes, nova.sha256)) return bytes;
    p.GravarLog("Atualização " + nova.versao + " descartada: o SHA-256 do programa baixado (" + Sha256Hex(bytes) +
                ") não é o publicado (" + nova.sha256 + ")");
    return std::nullopt;
}

// The new version put beside the program; then the transmitter goes (the
// new version fetches its own), the updater is started and the program
// ends. Returns (or throws) with nothing of the program replaced when the
// new version cannot be had.
void InstalarNovaVersao(app::TFPrincipal& p, const Atualizacao& nova) {
    const std::optional<std::string> bytes = BaixarNovaVersao(p, nova);
    if (!bytes) return;
    const std::string& pasta = p.ambiente().pastaPrograma;
    const std::string programaNovo = NomeProgramaNovo(nova.versao);
    GravarPrograma(pasta, programaNovo, *bytes);
    std::error_code ec;
    std::filesystem::remove(p.pastas.CaminhoSendQueue, ec);
    p.ambiente().iniciarPrograma(p.pastas.CaminhoAtualizador,
                                 ArgumentosAtualizador(p.ambiente().caminhoExecutavel, pasta + programaNovo,
                                                       p.ambiente().idProcesso));
    p.InformarMotivo("Nova versão " + nova.versao + " baixada: o atualizador a instala e a próxima execução a usa.");
    // A hand-over is no failure for a scheduler: its next run uses the new
    // version. The command-line initial load still ends with its refusal code.
    p.EncerrarAplicacao(p.ModoAutomatico ? 0 : p.CodigoSaidaPadrao);
}

void Verificar(app::TFPrincipal& p) {
    const std::string versoes = p.IdHTTP.Get(UrlObjeto(kObjetoVersoes));
    const auto nova = EscolherAtualizacao(versoes, app::TFPrincipal::VersaoPrograma, p.GVersao);
    if (!nova) return;
    GravarPrograma(p.ambiente().pastaPrograma, app::kNomeAtualizador, BytesAtualizador());
    if (!std::filesystem::exists(p.pastas.CaminhoAtualizador)) {
        p.GravarLog(kLogSalvarAtualizador);
        return;
    }
    if (!p.ModoAutomatico && !p.dialogos().Perguntar("Confirmação", kPerguntaAtualizar, app::Icone::Pergunta, false))
        return;
    std::unique_ptr<app::AvisoAtualizando> aviso;
    if (!p.ModoAutomatico && p.criarAvisoAtualizando) aviso = p.criarAvisoAtualizando();
    if (ConexaoUsaProxy(p)) ConfigurarProxy(p);
    try {
        InstalarNovaVersao(p, *nova);
    } catch (const std::exception&) {
        // The running version goes on; the next start tries again.
    }
}

}  // namespace

std::vector<std::string> ArgumentosAtualizador(const std::string& programa, const std::string& programaNovo,
                                               long idProcesso) {
    return {programa, programaNovo, std::to_string(idProcesso)};
}

void VerificarAtualizacao(app::TFPrincipal& p) {
    if (!ExisteConexaoInternet(p)) return;
    try {
        Verificar(p);
    } catch (const std::exception& e) {
        p.GravarLog(kLogVerificarAtualizacao + std::string(e.what()));
    }
}

}  // namespace atualizacao
