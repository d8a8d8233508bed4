#include "update/ConcluirAtualizacao.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/TFPrincipal.h"
#include "platform/Arquivos.h"
#include "platform/CaminhoUtf8.h"
#include "platform/ExecutarComLimite.h"
#include "platform/ExecutarPrograma.h"
#include "platform/Processos.h"
#include "platform/Renomear.h"
#include "update/AndamentoAtualizacao.h"
#include "update/EnderecoAtualizacoes.h"
#include "update/ProgramaExecutavel.h"
#include "update/VerificarAtualizacao.h"
#include "update/VersaoDescartada.h"

namespace atualizacao {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMotivoInterrompida = "atualização interrompida antes do fim do teste de início";
// The reason an approved update's record is kept after its line was logged.
constexpr const char* kMotivoAntigoEmUso = "programa anterior ainda em uso";

void Remover(const fs::path& caminho) {
    std::error_code ec;
    fs::remove(caminho, ec);
}

bool MesmoArquivo(const fs::path& a, const fs::path& b) {
    return platform::mesmoArquivo(platform::textoUtf8(a), platform::textoUtf8(b));
}

// A start-up test the killed updater left running (a new program that
// hangs) is ended: nothing untested runs on.
void EncerrarTestesDe(const fs::path& arquivo) {
    std::vector<platform::ProcessoEmExecucao> processos;
    try {
        processos = platform::listarProcessos();
    } catch (const std::exception&) {
        return;
    }
    const std::string nome = platform::textoUtf8(arquivo);
    for (const auto& processo : processos)
        if (platform::executaArquivo(processo.caminhoExecutavel, nome)) platform::encerrarPrograma(processo.id, true);
}

// The version `arquivo` prints for "--versao" (as the downloaded program
// is asked before it is installed), or nothing when it is not a program of
// this machine or does not answer.
std::optional<std::string> VersaoDoPrograma(const fs::path& arquivo) {
    const std::string caminho = platform::textoUtf8(arquivo);
    if (!MotivoNaoProgramaDestaMaquina(caminho).empty()) return std::nullopt;
    const auto r = platform::executarComLimite(caminho, {"--versao"}, {}, platform::textoUtf8(arquivo.parent_path()),
                                               kTempoVersao, 256);
    if (!r.terminouNormalmente() || r.codigo != 0) return std::nullopt;
    std::string versao = r.saida;
    while (!versao.empty() && (versao.back() == '\n' || versao.back() == '\r')) versao.pop_back();
    if (versao.empty() || versao.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return versao;
}

// The record's update, finished or undone; the run-log line says which.
std::string ConcluirRegistrada(app::TFPrincipal& p, const AndamentoAtualizacao& a) {
    const std::string atual = app::TFPrincipal::VersaoPrograma;
    const fs::path baixado =
        platform::caminhoUtf8(p.ambiente().pastaPrograma) / platform::caminhoUtf8(NomeProgramaNovo(a.versao));
    EncerrarTestesDe(baixado);
    Remover(baixado);
    switch (a.etapa) {
        case EtapaAtualizacao::Aprovada:
            if (a.versao == atual) return "Atualizado para " + a.versao;
            return "Atualização " + a.versao + " interrompida antes da troca do programa; versão " + atual + " mantida";
        case EtapaAtualizacao::Desfeita:
            return "Atualização " + a.versao + " desfeita: " + a.motivo + "; versão " + atual + " mantida";
        case EtapaAtualizacao::Testando:
            break;
    }
    GravarVersaoDescartada(p.pastas.PastaVeltrax, a.versao, kMotivoInterrompida);
    return "Atualização " + a.versao + " interrompida antes do teste; versão " + atual + " mantida";
}

// Without a record: ".old" is another program than this one, so this one
// may never have passed a test. The old program goes back when it runs
// here; this process then goes on as it. False when nothing was put back.
bool RestaurarAntigo(app::TFPrincipal& p, const fs::path& programa, const fs::path& antigo) {
    const std::string atual = app::TFPrincipal::VersaoPrograma;
    const std::optional<std::string> versaoAntiga = VersaoDoPrograma(antigo);
    if (!versaoAntiga) {
        p.GravarLog("Arquivo " + platform::textoUtf8(antigo) + " removido: não é um programa que responde --versao");
        Remover(antigo);
        return false;
    }
    // This process runs from `programa`: Windows lets its file be renamed
    // aside, not replaced.
    if (int erro = platform::substituirProgramaEmUso(platform::textoUtf8(antigo), platform::textoUtf8(programa))) {
        p.GravarLog("Não foi possível restaurar " + platform::textoUtf8(antigo) + ": " + std::strerror(erro));
        return false;
    }
    GravarVersaoDescartada(p.pastas.PastaVeltrax, atual, kMotivoInterrompida);
    Remover(platform::caminhoUtf8(p.pastas.CaminhoAtualizador));
    p.GravarLog("Atualização " + atual + " interrompida antes do teste; versão " + *versaoAntiga + " restaurada");
    return true;
}

// Downloaded versions no record names (the updater was stopped before it
// wrote one): never tested, and of no use once no updater runs.
void RemoverBaixados(const fs::path& pasta) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec)) {
        const std::string nome = platform::textoUtf8(e.path().filename());
        if (nome.rfind(kPrefixoProgramaNovo, 0) != 0 || !e.is_regular_file(ec)) continue;
        EncerrarTestesDe(e.path());
        Remover(e.path());
    }
}

}  // namespace

void ConcluirAtualizacao(app::TFPrincipal& p) {
    if (AtualizadorEmExecucao(p.pastas.CaminhoAtualizador)) return;
    const fs::path programa = platform::caminhoUtf8(p.ambiente().caminhoExecutavel);
    const fs::path antigo = platform::caminhoUtf8(p.ambiente().caminhoExecutavel + ".old");
    const auto andamento = LerAndamento(p.pastas.PastaVeltrax);
    // A program an earlier start put aside to restore ".old" (Windows).
    Remover(platform::caminhoUtf8(p.ambiente().caminhoExecutavel + platform::kSufixoProgramaSubstituido));
    std::error_code ec;
    const bool temAntigo = fs::exists(antigo, ec);
    if (andamento) {
        // A record kept by an earlier start (see below) has been told.
        const bool contada = andamento->motivo == kMotivoAntigoEmUso;
        const std::string linha = ConcluirRegistrada(p, *andamento);
        const bool aprovada = andamento->etapa == EtapaAtualizacao::Aprovada;
        // ".old" goes only once the record says the new program passed; the
        // updater never leaves one otherwise, but a copy of this program
        // under that name is no way back either.
        if (temAntigo && (aprovada || MesmoArquivo(programa, antigo))) Remover(antigo);
        Remover(platform::caminhoUtf8(p.pastas.CaminhoAtualizador));
        if (!contada) p.GravarLog(linha);
        if (aprovada && fs::exists(antigo, ec) && !MesmoArquivo(programa, antigo)) {
            // Windows: a copy of the old program still runs from ".old"'s
            // file, which cannot go before it ends. The record stays, so
            // that a later start removes it instead of taking it for the
            // way back from an untested program. (A second name of this
            // program's own file is no way back at all.)
            if (!contada) GravarAndamento(p.pastas.PastaVeltrax, {andamento->versao, andamento->etapa, kMotivoAntigoEmUso});
            return;
        }
        RemoverAndamento(p.pastas.PastaVeltrax);
        if (!fs::exists(antigo, ec)) return;
    }
    if (fs::exists(antigo, ec)) {
        if (MesmoArquivo(programa, antigo) || !RestaurarAntigo(p, programa, antigo)) {
            Remover(antigo);
        } else {
            // This process is the untested program: the start goes on as
            // the restored one, or ends when that cannot be done.
            if (p.ambiente().reexecutar) p.ambiente().reexecutar(p.ambiente().caminhoExecutavel);
            p.EncerrarAplicacao();
        }
    }
    RemoverBaixados(platform::caminhoUtf8(p.ambiente().pastaPrograma));
    Remover(platform::caminhoUtf8(p.pastas.CaminhoAtualizador));
}

}  // namespace atualizacao
