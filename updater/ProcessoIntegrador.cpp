#include "updater/ProcessoIntegrador.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/AlcaProcesso.h"
#include "platform/CaminhoUtf8.h"
#include "platform/Caminhos.h"
#include "platform/Processo.h"
#include "platform/Processos.h"

namespace atualizador {

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

constexpr int kFatiaMs = 50;

// The last part of a UTF-8 path, in UTF-8.
std::string NomeDoArquivo(const std::string& caminho) {
    return platform::textoUtf8(platform::caminhoUtf8(caminho).filename());
}

// The path as the system reports a running executable: absolute, links resolved.
std::string CaminhoReal(const std::string& caminho) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(platform::caminhoUtf8(caminho), ec), ec);
    return ec ? caminho : platform::textoUtf8(p);
}

// A hold on one process that stays bound to it even if its identifier is
// reused later (platform::AlcaProcesso), with the wait this program needs.
class Alca {
public:
    explicit Alca(long id) : processo_(id), id_(id) {}

    bool semSuporte() const { return processo_.semSuporte(); }
    bool valida() const { return processo_.valida(); }

    // Asks it to end, or ends it; false when the process has already ended.
    bool pedirFim() { return processo_.pedirFim(); }
    bool forcarFim() { return processo_.forcarFim(); }

    // Waits until the process has ended or `ms` have passed; true when it ended.
    bool aguardar(int ms, const std::string& arquivoPrograma, const std::function<void()>& aoEsperar) {
        auto limite = Relogio::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (valida()) {
                if (processo_.aguardarFim(0) == 1) return true;
            } else if (!ProgramaEmExecucao(id_, arquivoPrograma)) {
                return true;
            }
            auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
            if (resta <= 0) return false;
            int fatia = static_cast<int>(resta < kFatiaMs ? resta : kFatiaMs);
            if (valida()) {
                if (processo_.aguardarFim(fatia) == 1) return true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(fatia));
            }
            if (aoEsperar) aoEsperar();
        }
    }

private:
    platform::AlcaProcesso processo_;
    long id_ = 0;
};

}  // namespace

std::string ExecutavelDoProcesso(long id) { return platform::executavelDoProcesso(id); }

std::string NomeDoProcesso(long id) {
    return NomeDoArquivo(ExecutavelDoProcesso(id));
}

long ProcessoPorNome(const std::string& nome) {
    if (nome.empty()) return 0;
    const long proprio = platform::idProcesso();
    try {
        for (const auto& p : platform::listarProcessos())
            if (p.id != proprio && platform::mesmoNome(NomeDoArquivo(p.caminhoExecutavel), nome)) return p.id;
    } catch (const std::system_error&) {
    }
    return 0;
}

long ProcessoDoPrograma(const std::string& arquivoPrograma) {
    if (arquivoPrograma.empty()) return 0;
    const std::string alvo = CaminhoReal(arquivoPrograma);
    const long proprio = platform::idProcesso();
    try {
        for (const auto& p : platform::listarProcessos())
            if (p.id != proprio && platform::mesmoCaminho(p.caminhoExecutavel, alvo)) return p.id;
    } catch (const std::system_error&) {
    }
    return 0;
}

bool ProgramaEmExecucao(long id, const std::string& arquivoPrograma) {
    std::string exe = ExecutavelDoProcesso(id);
    return !exe.empty() && platform::mesmoCaminho(exe, CaminhoReal(arquivoPrograma));
}

void EncerrarProcesso(long id, int tempoLimiteMs, const std::string& arquivoPrograma,
                      const std::function<void()>& aoEsperar) {
    if (id <= 0 || id == platform::idProcesso()) return;
    // Bind to the process first and check its executable afterwards: a
    // signal sent through the handle can then only reach the process checked.
    Alca processo(id);
    if (!processo.valida() && !processo.semSuporte()) return;  // no such process
    if (!ProgramaEmExecucao(id, arquivoPrograma)) return;      // another program's now
    if (!processo.pedirFim()) return;
    if (processo.aguardar(tempoLimiteMs, arquivoPrograma, aoEsperar)) return;
    if (!processo.forcarFim()) return;
    processo.aguardar(tempoLimiteMs, arquivoPrograma, aoEsperar);
}

}  // namespace atualizador
