#include "updater/Atualizacao.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/Processo.h"
#include "updater/ProcessoIntegrador.h"

namespace atualizador {

namespace {

namespace fs = std::filesystem;

std::string Argumento(const std::vector<std::string>& argumentos, size_t i) {
    return i < argumentos.size() ? argumentos[i] : std::string();
}

std::string SemBrancos(const std::string& s) {
    auto inicio = s.find_first_not_of(" \t");
    if (inicio == std::string::npos) return {};
    auto fim = s.find_last_not_of(" \t");
    return s.substr(inicio, fim - inicio + 1);
}

// Argument 3 as a decimal integer; throws when it is not one.
long IdDoArgumento(const std::string& texto) {
    std::string t = SemBrancos(texto);
    long id = 0;
    const char* fim = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), fim, id);
    if (ec != std::errc() || p != fim)
        throw std::runtime_error("'" + texto + "' não é um identificador de processo válido.");
    return id;
}

// Waits for the old integrator to go, making up to 30 attempts that count;
// true when it went.
bool AguardarIntegrador(long idProcesso, const std::string& arquivoPrograma,
                        const std::function<void()>& aoEsperar) {
    int n = 0;
    if (idProcesso >= 0) {
        do {
            ++n;
            EncerrarProcesso(idProcesso, kEsperaPorTentativaMs, arquivoPrograma, aoEsperar);
            if (!ProgramaEmExecucao(idProcesso, arquivoPrograma)) break;
        } while (n <= kTentativas);
    } else {
        long p = ProcessoDoPrograma(arquivoPrograma);
        do {
            ++n;
            EncerrarProcesso(p, kEsperaPorTentativaMs, arquivoPrograma, aoEsperar);
            p = ProcessoDoPrograma(arquivoPrograma);
            if (p <= 0) break;
        } while (n <= kTentativas);
    }
    return n <= kTentativas;
}

std::string Renomear(const fs::path& de, const fs::path& para) {
    std::error_code ec;
    fs::rename(de, para, ec);
    if (!ec) return {};
    return "Não foi possível renomear \"" + de.string() + "\" para \"" + para.string() + "\": " + ec.message();
}

bool ArquivoExiste(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

std::string MensagemErroAtualizacao(const std::string& erro) {
    return "Ocorreu um erro durante a atualização do integrador do VELTRAX.\r\n"
           "Tente novamente ou entre em contato com a Lumetra.\r\n" +
           erro;
}

void GravarNoLog(const std::string& pastaPrograma, const std::string& texto) {
    std::error_code ec;
    fs::path pasta = fs::path(pastaPrograma) / "Veltrax" / "logs";
    fs::create_directories(pasta, ec);
    std::string linha;
    for (char c : texto) {
        if (c == '\r') continue;
        linha += c == '\n' ? ' ' : c;
    }
    std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    char data[32];
    std::strftime(data, sizeof data, "%d/%m/%Y %H:%M:%S", &local);
    std::ofstream log(pasta / "VELTRAX_Atualizador.log", std::ios::app | std::ios::binary);
    log << data << " [" << platform::idProcesso() << "] " << linha << '\n';
}

int Atualizar(const std::vector<std::string>& argumentos, Avisos& avisos,
              const std::function<void()>& aoEsperar) {
    const std::string arg1 = Argumento(argumentos, 0);
    const fs::path arquivoPrograma =
        arg1.empty() ? fs::path(platform::pastaPrograma()) / kNomeProgramaPadrao : fs::path(arg1);
    const std::string pasta = arquivoPrograma.parent_path().string();
    auto avisar = [&](const std::string& texto) {
        GravarNoLog(pasta, texto);
        avisos.Mostrar(texto);
    };

    const std::string arquivoNovo = Argumento(argumentos, 1);
    if (arquivoNovo.empty()) {
        avisar(kMensagemSemArquivoNovo);
        return 1;
    }
    long idProcesso = -1;
    try {
        if (!Argumento(argumentos, 2).empty()) idProcesso = IdDoArgumento(argumentos[2]);
    } catch (const std::exception& e) {
        avisar(MensagemErroAtualizacao(e.what()));
        return 1;
    }

    bool encerrado = AguardarIntegrador(idProcesso, arquivoPrograma.string(), aoEsperar);
    if (!ArquivoExiste(arquivoPrograma) || !ArquivoExiste(arquivoNovo) || !encerrado) {
        avisar(kMensagemArquivosAusentes);
        return 1;
    }

    const fs::path antigo = arquivoPrograma.string() + kSufixoAntigo;
    if (std::string erro = Renomear(arquivoPrograma, antigo); !erro.empty()) {
        avisar(MensagemErroAtualizacao(erro));
        return 1;
    }
    if (std::string erro = Renomear(arquivoNovo, arquivoPrograma); !erro.empty()) {
        // Never leave the installation without a program file: the old
        // version goes back under its name.
        if (std::string volta = Renomear(antigo, arquivoPrograma); !volta.empty()) erro += "\r\n" + volta;
        avisar(MensagemErroAtualizacao(erro));
        return 1;
    }
    std::error_code ec;
    fs::remove(antigo, ec);
    if (ec) {
        // The new version is in place; the next start of the integrator
        // removes the file that is left.
        avisar(MensagemErroAtualizacao("Não foi possível apagar \"" + antigo.string() + "\": " + ec.message()));
    }
    return 0;
}

}  // namespace atualizador
