#pragma once
// Program folders for start-up tests, and the integrator run as a real
// process or driven in this process with a substitute environment.
#include <QProcess>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Dialogos.h"
#include "app/TFPrincipal.h"
#include "hostdb/BancosHost.h"
#include "support/ServidorHttp.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

namespace testsupport {

// Thrown by the substitute process end of an in-process TFPrincipal.
struct ProcessoEncerrado {
    int codigo;
};

// Records every message box instead of showing it.
class DialogosGravados : public app::Dialogos {
public:
    struct Registro {
        std::string titulo, texto;
        app::Icone icone;
    };
    void Mensagem(const std::string& titulo, const std::string& texto, app::Icone icone) override {
        mensagens.push_back({titulo, texto, icone});
    }
    // Answers questions in order from `respostas` (No when they run out).
    bool Perguntar(const std::string& titulo, const std::string& texto, app::Icone icone, bool) override {
        perguntas.push_back({titulo, texto, icone});
        if (respostas.empty()) return false;
        bool r = respostas.front();
        respostas.erase(respostas.begin());
        return r;
    }
    // Answers prompts in order from `textos` (Cancel, the pre-filled text,
    // when they run out).
    std::string PerguntarTexto(const std::string& titulo, const std::string& pergunta,
                               const std::string& textoInicial) override {
        prompts.push_back({titulo, pergunta, app::Icone::Pergunta});
        preenchidos.push_back(textoInicial);
        if (textos.empty()) return textoInicial;
        std::string r = textos.front();
        textos.erase(textos.begin());
        return r;
    }
    std::vector<Registro> mensagens;
    std::vector<Registro> perguntas;
    std::vector<Registro> prompts;
    std::vector<std::string> preenchidos;  // the pre-filled text of each prompt
    std::vector<bool> respostas;
    std::vector<std::string> textos;
};

// A program folder with a copy of the stand-in databases and a
// configuration file naming them.
class PastaProgramaTeste {
public:
    explicit PastaProgramaTeste(FbMode mode = FbMode::Embedded);
    std::filesystem::path pasta() const { return dir_.path() / "programa"; }
    std::string pastaComBarra() const { return pasta().string() + "/"; }
    const hostdb::BancosHost& bancos() const { return bancos_; }
    void escreverIni(const std::string& conteudo);
    void removerIni();
    // An environment for an in-process TFPrincipal in this folder.
    app::Ambiente ambiente(DialogosGravados& dialogos, long idProcesso = 4312,
                           platform::InformacaoSistema sistema = {"Debian GNU/Linux 12 (bookworm)", "12"});
    // Files of the run log, sorted by name.
    std::vector<std::filesystem::path> arquivosLog() const;
    // The text of every run-log file, in name order.
    std::string textoLog() const;
    // The VERSAO of every bookkeeping row of the data database, in order.
    std::vector<std::string> versoesControle() const;

private:
    TempDir dir_;
    hostdb::BancosHost bancos_;
};

struct ResultadoProcesso {
    int codigoSaida = -1;
    bool terminou = false;
    long idProcesso = 0;
    std::string saida;  // standard output and error
};

// The display a started integrator sees: this process's, none, or Qt's
// offscreen platform.
enum class Tela { Herdada, Nenhuma, Offscreen };

// The update bucket that started integrators reach unless a test gives its
// own: on loopback, in this test process, offering no newer version and the
// local stand-in transmitter (InstalarTransmissorLocal). Every test program
// names it in its environment before the first test (AmbienteTestes.cpp).
ServidorHttp& BucketAtualizacoesPadrao();
// The body of a versions file offering `grupos` (version, minimum, third
// line) after the three header lines.
std::string ArquivoVersoes(const std::vector<std::array<std::string, 3>>& grupos);
inline constexpr const char* kCaminhoVersoes = "/integrador-atualizacoes/veltrax_versoes.txt";
inline constexpr const char* kCaminhoSendQueue = "/integrador-atualizacoes/sendQueueV2/sendQueue";

// The real integrator executable started as a process in `pasta` (linked
// there first unless the folder has one), standard input from /dev/null; killed if it still runs when
// the object goes away. Its update bucket is `bucket` (an address; empty:
// BucketAtualizacoesPadrao()).
class IntegradorIniciado {
public:
    IntegradorIniciado(const std::filesystem::path& pasta, const std::vector<std::string>& argumentos,
                       Tela tela = Tela::Herdada, const std::string& bucket = {});
    ~IntegradorIniciado();
    IntegradorIniciado(const IntegradorIniciado&) = delete;
    IntegradorIniciado& operator=(const IntegradorIniciado&) = delete;

    bool iniciou() const { return id_ > 0; }
    long id() const { return id_; }  // kept after the end, unlike QProcess's
    bool rodando();
    // Sends a signal to the process (never to a process group).
    void sinal(int s);
    // Waits for the end: its exit code, or -1 when it did not end normally
    // within `limiteMs` (it still runs then).
    int terminar(int limiteMs);
    std::string saida();        // standard output and error so far
    std::string erro();         // standard error so far
    std::string saidaPadrao();  // standard output so far

private:
    QProcess p_;
    long id_ = 0;
    std::string saida_, erro_;
};

// Runs the real integrator executable from `pasta` with `argumentos`.
ResultadoProcesso ExecutarIntegrador(const std::filesystem::path& pasta, const std::vector<std::string>& argumentos,
                                     int limiteMs = 60000);

// Installs the local stand-in transmitter as <pasta>/Veltrax/sendQueue: it
// moves every document of the queue folder to Veltrax/entregues/.
std::string BytesTransmissorLocal();
void InstalarTransmissorLocal(const std::filesystem::path& pasta);

// How many processes run the program file `programa` now (under wine for
// the Windows program).
int ProcessosDoPrograma(const std::filesystem::path& programa);

// Copies (links) the built executable into `pasta`; returns its path there.
std::filesystem::path InstalarExecutavel(const std::filesystem::path& pasta);

}  // namespace testsupport
