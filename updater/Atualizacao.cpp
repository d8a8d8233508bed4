#include "updater/Atualizacao.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/Arquivos.h"
#include "platform/CaminhoUtf8.h"
#include "platform/ExecutarComLimite.h"
#include "platform/HoraLocal.h"
#include "platform/NomesPrograma.h"
#include "platform/Processo.h"
#include "platform/Renomear.h"
#include "platform/Segredos.h"
#include "update/AndamentoAtualizacao.h"
#include "update/Sha256.h"
#include "update/VersaoDescartada.h"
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

std::string Falha(const char* acao, const fs::path& de, const fs::path& para, int erro) {
    return std::string("Não foi possível ") + acao + " \"" + platform::textoUtf8(de) + "\" para \"" +
           platform::textoUtf8(para) + "\": " + std::strerror(erro);
}

// Puts the data of a file, or the names in a folder, on disk.
int Sincronizar(const fs::path& caminho, bool pasta) {
    return platform::sincronizarNoDisco(platform::textoUtf8(caminho), pasta);
}

bool ArquivoExiste(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Size and SHA-256 of a file, for the log: "27123456 bytes, SHA-256 5f1c...".
std::string Descricao(const fs::path& arquivo) {
    errno = 0;
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) return std::string("ilegível: ") + std::strerror(errno != 0 ? errno : EIO);
    atualizacao::ResumoSha256 resumo;
    unsigned long long tamanho = 0;
    char bloco[65536];
    while (entrada.read(bloco, sizeof bloco) || entrada.gcount() > 0) {
        const auto n = static_cast<size_t>(entrada.gcount());
        resumo.Adicionar(std::string_view(bloco, n));
        tamanho += n;
    }
    return std::to_string(tamanho) + " bytes, SHA-256 " + resumo.Hex();
}

// The version the downloaded file holds: argument 4, or what follows
// "VELTRAX_IntegradorV" in its name ("VELTRAX_IntegradorV2.01.exe" on
// Windows: 2.01).
std::string VersaoNova(const std::vector<std::string>& argumentos, const std::string& arquivoNovo) {
    if (!Argumento(argumentos, 3).empty()) return argumentos[3];
    const std::string nome =
        platform::semSufixoPrograma(platform::textoUtf8(platform::caminhoUtf8(arquivoNovo).filename()));
    const std::string prefixo = std::string(kBasePrograma) + "V";
    return nome.rfind(prefixo, 0) == 0 ? nome.substr(prefixo.size()) : nome;
}

// "--estado" of `programa` without a display, in the program folder, with
// the limit of the start-up test.
platform::ResultadoExecucao Estado(const fs::path& programa, const fs::path& pasta, std::chrono::milliseconds limite) {
    return platform::executarComLimite(platform::textoUtf8(programa), {"--estado"},
                                       platform::ambienteSem({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}),
                                       platform::textoUtf8(pasta), limite, 64 * 1024);
}

bool Entre(int codigo, std::initializer_list<int> codigos) {
    for (int c : codigos)
        if (c == codigo) return true;
    return false;
}

}  // namespace

bool NovoNaoPior(const platform::ResultadoExecucao& antigo, const platform::ResultadoExecucao& novo) {
    if (!novo.terminouNormalmente()) return false;
    // A usable installation (0, or 3: a database held by the host) must stay
    // usable; where the old program could not open its configuration or a
    // database either (1, or it did not end well), 1 is no worse.
    if (antigo.terminouNormalmente() && Entre(antigo.codigo, {kEstadoOk, kEstadoBancosEmUso}))
        return Entre(novo.codigo, {kEstadoOk, kEstadoBancosEmUso});
    return Entre(novo.codigo, {kEstadoOk, kEstadoFalhaBancos, kEstadoBancosEmUso});
}

namespace {

// The start-up test's limit: 60 seconds, or what a test sets.
std::chrono::milliseconds LimiteTeste() {
    const char* valor = std::getenv(kVariavelLimiteTeste);
    int segundos = 0;
    if (valor && std::from_chars(valor, valor + std::strlen(valor), segundos).ec == std::errc() && segundos > 0)
        return std::chrono::seconds(segundos);
    return kTempoTesteInicio;
}

// The updater's own file beside the program is removed when the update did
// not take place: the integrator's next start then knows it runs the
// version it ran before. A copy elsewhere (tests) is left alone.
void RemoverAtualizadorDaPasta(const std::string& pasta) {
    std::error_code ec;
    const fs::path proprio = platform::caminhoUtf8(platform::caminhoExecutavel());
    const fs::path naPasta = platform::caminhoUtf8(pasta) / platform::nomePrograma(kBaseAtualizador);
    if (!proprio.empty() && fs::equivalent(proprio, naPasta, ec)) fs::remove(naPasta, ec);
}

}  // namespace

std::string MensagemErroAtualizacao(const std::string& erro) {
    return "Ocorreu um erro durante a atualização do integrador do VELTRAX.\r\n"
           "Tente novamente ou entre em contato com a Lumetra.\r\n" +
           erro;
}

void GravarNoLog(const std::string& pastaPrograma, const std::string& texto) {
    // Owner-only, as the integrator's own folders and logs.
    const fs::path veltrax = platform::caminhoUtf8(pastaPrograma) / "Veltrax";
    const fs::path pasta = veltrax / "logs";
    platform::criarPastaPrivada(platform::textoUtf8(veltrax));
    platform::criarPastaPrivada(platform::textoUtf8(pasta));
    std::string linha;
    for (char c : platform::OcultarSenhasUrl(texto)) {
        if (c == '\r') continue;
        linha += c == '\n' ? ' ' : c;
    }
    std::time_t agora = std::time(nullptr);
    const std::tm local = platform::horaLocal(agora);
    char data[32];
    std::strftime(data, sizeof data, "%d/%m/%Y %H:%M:%S", &local);
    const std::string registro =
        std::string(data) + " [" + std::to_string(platform::idProcesso()) + "] " + linha + "\n";
    platform::acrescentarArquivoPrivado(platform::textoUtf8(pasta / "VELTRAX_Atualizador.log"), registro);
}

namespace {

int AtualizarNaPasta(const std::vector<std::string>& argumentos, Avisos& avisos,
                     const std::function<void()>& aoEsperar) {
    const std::string arg1 = Argumento(argumentos, 0);
    const fs::path arquivoPrograma = arg1.empty() ? platform::caminhoUtf8(platform::pastaPrograma()) /
                                                        platform::nomePrograma(kBasePrograma)
                                                  : platform::caminhoUtf8(arg1);
    const std::string pasta = platform::textoUtf8(arquivoPrograma.parent_path());
    auto avisar = [&](const std::string& texto) {
        GravarNoLog(pasta, texto);
        avisos.Mostrar(texto);
    };

    const std::string arquivoNovo = Argumento(argumentos, 1);
    const fs::path caminhoNovo = platform::caminhoUtf8(arquivoNovo);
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

    bool encerrado = AguardarIntegrador(idProcesso, platform::textoUtf8(arquivoPrograma), aoEsperar);
    if (!ArquivoExiste(arquivoPrograma) || !ArquivoExiste(caminhoNovo) || !encerrado) {
        avisar(kMensagemArquivosAusentes);
        return 1;
    }

    return Substituir(arquivoPrograma, caminhoNovo, VersaoNova(argumentos, arquivoNovo), avisar, LimiteTeste());
}

}  // namespace

int Atualizar(const std::vector<std::string>& argumentos, Avisos& avisos, const std::function<void()>& aoEsperar) {
    const int r = AtualizarNaPasta(argumentos, avisos, aoEsperar);
    if (r != 0) {
        const std::string arg1 = Argumento(argumentos, 0);
        RemoverAtualizadorDaPasta(arg1.empty() ? platform::pastaPrograma()
                                               : platform::textoUtf8(platform::caminhoUtf8(arg1).parent_path()));
    }
    return r;
}

int Substituir(const fs::path& arquivoPrograma, const fs::path& arquivoNovo, const std::string& versao,
               const std::function<void(const std::string&)>& avisar, std::chrono::milliseconds limite) {
    const fs::path pasta = arquivoPrograma.parent_path();
    const std::string pastaVeltrax = platform::textoUtf8(pasta / "Veltrax") + "/";
    const fs::path antigo = fs::path(arquivoPrograma) += kSufixoAntigo;
    const std::string anterior = Descricao(arquivoPrograma);
    using atualizacao::EtapaAtualizacao;
    // Each step is recorded before it is taken, so that a start after a
    // kill knows how far the update got (update/ConcluirAtualizacao.h).
    auto registrar = [&](EtapaAtualizacao etapa, const std::string& motivo = {}) {
        return atualizacao::GravarAndamento(pastaVeltrax, {versao, etapa, motivo});
    };
    // Every update undone discards its version for a day, whatever undid it:
    // a swap the file system keeps refusing (an immutable program file, one
    // the service's user may not replace) would otherwise be downloaded and
    // handed over again at every start, and no start would synchronise.
    auto desfazer = [&](const std::string& motivo, const std::string& motivoDescarte = {}) {
        atualizacao::GravarVersaoDescartada(pastaVeltrax, versao, motivoDescarte.empty() ? motivo : motivoDescarte);
        registrar(EtapaAtualizacao::Desfeita, motivo);
        avisar(MensagemErroAtualizacao(motivo));
        return 1;
    };
    if (int erro = registrar(EtapaAtualizacao::Testando))
        return desfazer("Não foi possível registrar o andamento da atualização em \"" + pastaVeltrax + "\": " +
                        std::strerror(erro));

    // The start-up test, before the new program takes the program's name:
    // whenever the updater is stopped, the name holds the old program or a
    // new one that passed. The installed program answers first, so that the
    // new one is held to what this installation gives today.
    const auto resultadoAntigo = Estado(arquivoPrograma, pasta, limite);
    const auto resultadoNovo = Estado(arquivoNovo, pasta, limite);
    if (!NovoNaoPior(resultadoAntigo, resultadoNovo)) {
        const std::string motivo = "--estado " + platform::DescreverFim(resultadoNovo, limite) +
                                   "; a versão instalada: " + platform::DescreverFim(resultadoAntigo, limite);
        std::error_code ec;
        fs::remove(arquivoNovo, ec);
        return desfazer("A versão " + versao + " não passou no teste de início (" + motivo +
                            "); o programa anterior foi mantido e a versão " + versao +
                            " não será baixada nas próximas 24 horas",
                        "teste de início: " + motivo);
    }
    if (int erro = registrar(EtapaAtualizacao::Aprovada))
        return desfazer("Não foi possível registrar o andamento da atualização em \"" + pastaVeltrax + "\": " +
                        std::strerror(erro));

    // The new file whole on disk before it takes the program's name.
    if (int erro = Sincronizar(arquivoNovo, false))
        return desfazer("Não foi possível gravar \"" + platform::textoUtf8(arquivoNovo) + "\" no disco: " + std::strerror(erro));
    // The old program stays reachable as ".old", a second name of the same
    // file: the program's own name never stops naming a whole program.
    std::error_code ec;
    if (fs::remove(antigo, ec); ec)
        return desfazer(Falha("manter", arquivoPrograma, antigo, platform::errnoDoErro(ec)));
    if (fs::create_hard_link(arquivoPrograma, antigo, ec); ec)
        return desfazer(Falha("manter", arquivoPrograma, antigo, platform::errnoDoErro(ec)));
    Sincronizar(pasta, true);
    // Durable: the program's name is on disk when the log says it was
    // replaced. Another copy of the program may still run from its file (a
    // start made during the test): Windows then has it renamed aside first.
    if (int erro = platform::substituirProgramaEmUso(platform::textoUtf8(arquivoNovo), platform::textoUtf8(arquivoPrograma))) {
        fs::remove(antigo, ec);
        return desfazer(Falha("renomear", arquivoNovo, arquivoPrograma, erro));
    }
    GravarNoLog(platform::textoUtf8(pasta), "Programa substituído pela versão " + versao + ": anterior " + anterior + "; novo " +
                                    Descricao(arquivoPrograma));
    if (fs::remove(antigo, ec); ec) {
        // The new version is in place: no failure to report. The file is
        // left while a copy of the old program runs from it (Windows); a
        // later start removes it (update/ConcluirAtualizacao.h).
        GravarNoLog(platform::textoUtf8(pasta), "\"" + platform::textoUtf8(antigo) + "\" fica até um próximo início: " +
                                        std::strerror(platform::errnoDoErro(ec)));
        return 0;
    }
    Sincronizar(pasta, true);
    return 0;
}

}  // namespace atualizador
