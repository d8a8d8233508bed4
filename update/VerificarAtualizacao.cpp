#include "update/VerificarAtualizacao.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/FalhaInicio.h"
#include "app/TFPrincipal.h"
#include "platform/CaminhoUtf8.h"
#include "platform/NomesPrograma.h"
#include "platform/Processos.h"
#include "update/ArquivoVersoes.h"
#include "update/AtualizadorEmbutido.h"
#include "update/BaixarPrograma.h"
#include "update/Conexao.h"
#include "update/EnderecoAtualizacoes.h"
#include "update/GravarPrograma.h"
#include "update/ProgramaExecutavel.h"
#include "update/VersaoDescartada.h"

namespace atualizacao {
namespace {

using rede::ErroHttp;

void Remover(const std::string& caminho) {
    std::error_code ec;
    std::filesystem::remove(platform::caminhoUtf8(caminho), ec);
}

// A version that will not be installed: one run-log line saying why, and
// the record that keeps it from being fetched again for a day.
void Descartar(app::TFPrincipal& p, const std::string& versao, const std::string& motivo) {
    GravarVersaoDescartada(p.pastas.PastaVeltrax, versao, motivo);
    p.GravarLog("Atualização " + versao + " descartada: " + motivo);
}

// Why the downloaded file may not replace the program, or empty: it must be
// the published file, a program of this machine, and the offered version.
std::string MotivoRecusa(const std::string& arquivo, const Atualizacao& nova, const std::string& sha256) {
    if (!nova.sha256.empty() && sha256 != nova.sha256)
        return "o SHA-256 do programa baixado (" + sha256 + ") não é o publicado (" + nova.sha256 + ")";
    if (std::string m = MotivoNaoProgramaDestaMaquina(arquivo); !m.empty()) return m;
    return MotivoVersaoDiferente(arquivo, nova.versao);
}

// The new version downloaded beside the program, or nothing (said in the
// run log). A transfer stopped by a request to end says nothing.
std::optional<std::string> BaixarNovaVersao(app::TFPrincipal& p, const Atualizacao& nova) {
    const std::string pasta = p.ambiente().pastaPrograma;
    const std::string nome = NomeProgramaNovo(nova.versao);
    ConferirNomePrograma(nome);
    std::string sha256;
    try {
        sha256 = BaixarPrograma(p, UrlObjeto(ObjetoPrograma(nova.versao)), pasta, nome);
    } catch (const ErroHttp& e) {
        if (e.motivo() == ErroHttp::Motivo::Interrompida) return std::nullopt;
        // The network or the server may do better at the next start; a
        // file too large or too slow, or a disk that cannot hold it, not.
        if (e.motivo() == ErroHttp::Motivo::Rede)
            p.GravarLog("Atualização " + nova.versao + " não baixada: " + e.what());
        else
            Descartar(p, nova.versao, e.what());
        return std::nullopt;
    }
    if (std::string motivo = MotivoRecusa(pasta + nome, nova, sha256); !motivo.empty()) {
        Remover(pasta + nome);
        Descartar(p, nova.versao, motivo);
        return std::nullopt;
    }
    return pasta + nome;
}

// The new version put beside the program, the updater written out and
// started; only once it runs does the transmitter go (the new version
// fetches its own) and the program end. Returns, with the running version
// and its transmitter as they were, when the new version cannot be had.
void InstalarNovaVersao(app::TFPrincipal& p, const Atualizacao& nova) {
    const std::optional<std::string> programaNovo = BaixarNovaVersao(p, nova);
    if (!programaNovo) return;
    try {
        GravarPrograma(p.ambiente().pastaPrograma, platform::nomePrograma(app::kBaseAtualizador), BytesAtualizador());
    } catch (const std::exception& e) {
        Remover(*programaNovo);
        Descartar(p, nova.versao, std::string(kLogSalvarAtualizador) + ": " + e.what());
        return;
    }
    const int erro = p.ambiente().iniciarPrograma(
        p.pastas.CaminhoAtualizador,
        ArgumentosAtualizador(p.ambiente().caminhoExecutavel, *programaNovo, p.ambiente().idProcesso, nova.versao));
    if (erro != 0) {
        Remover(*programaNovo);
        Remover(p.pastas.CaminhoAtualizador);
        Descartar(p, nova.versao, std::string("o atualizador não pôde ser iniciado: ") + std::strerror(erro));
        return;
    }
    Remover(p.pastas.CaminhoSendQueue);
    p.GravarLog("Atualização " + nova.versao + " baixada; atualizador iniciado");
    // A hand-over is no failure for a scheduler: its next run uses the new
    // version. The command-line initial load still ends with its refusal code.
    p.EncerrarAplicacao(p.ModoAutomatico ? 0 : p.CodigoSaidaPadrao);
}

void Verificar(app::TFPrincipal& p) {
    // At most one updater per program folder: the one at work may be testing
    // the very file a second download would replace.
    if (AtualizadorEmExecucao(p.pastas.CaminhoAtualizador)) {
        p.GravarLog(kLogAtualizadorEmExecucao);
        return;
    }
    const std::string versoes = BaixarVersoes(p, UrlObjeto(kObjetoVersoes));
    const auto nova = EscolherAtualizacao(versoes, app::TFPrincipal::VersaoPrograma, p.GVersao);
    if (!nova || DescartadaRecentemente(p.pastas.PastaVeltrax, nova->versao)) return;
    if (!nova->sha256.empty() && !Sha256BemFormado(nova->sha256)) {
        Descartar(p, nova->versao, "o SHA-256 publicado (" + nova->sha256 + ") não tem 64 dígitos hexadecimais");
        return;
    }
    if (!p.ModoAutomatico && !p.dialogos().Perguntar("Confirmação", kPerguntaAtualizar, app::Icone::Pergunta, false))
        return;
    std::unique_ptr<app::AvisoAtualizando> aviso;
    if (!p.ModoAutomatico && p.criarAvisoAtualizando) aviso = p.criarAvisoAtualizando();
    if (ConexaoUsaProxy(p)) ConfigurarProxy(p);
    InstalarNovaVersao(p, *nova);
}

}  // namespace

bool AtualizadorEmExecucao(const std::string& caminhoAtualizador,
                           const std::vector<platform::ProcessoEmExecucao>& processos) {
    for (const auto& processo : processos)
        if (processo.caminhoExecutavel == caminhoAtualizador) return true;
    return false;
}

bool AtualizadorEmExecucao(const std::string& caminhoAtualizador) {
    try {
        return AtualizadorEmExecucao(caminhoAtualizador, platform::listarProcessos());
    } catch (const std::exception&) {
        return false;  // the process list cannot be read: clean up as before
    }
}

std::vector<std::string> ArgumentosAtualizador(const std::string& programa, const std::string& programaNovo,
                                               long idProcesso, const std::string& versao) {
    return {programa, programaNovo, std::to_string(idProcesso), versao};
}

void VerificarAtualizacao(app::TFPrincipal& p) {
    if (!ExisteConexaoInternet(p)) return;
    try {
        Verificar(p);
    } catch (const std::exception& e) {
        if (!p.EncerramentoSolicitado()) p.GravarLog(kLogVerificarAtualizacao + std::string(e.what()));
    }
    // A stop asked for during a download ends the program now, as it would
    // end an idle one: no run starts after it.
    if (p.EncerramentoSolicitado()) app::EncerrarAPedidoNaInicializacao(p, kEtapaVerificarAtualizacao);
}

}  // namespace atualizacao
