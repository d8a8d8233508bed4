// The Windows program's window under wine on a virtual display, driven from
// outside as an operator drives it: found by its title, clicked and typed
// at through the X server (xdotool), photographed (ImageMagick's import).
// What is read back is what a person sees: which windows are on the screen,
// their size, what changed in a picture of them, and what the program did
// (the documents it delivered, its exit code).
//
// Run by the Windows build's tests under xvfb-run, with a wine prefix that
// has wine's X11 driver (VELTRAX_TESTE_WINDOWS names the Windows bin/
// folder); skipped otherwise. The pictures are kept in capturas-janela/ of
// the working folder for a person to look at.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/TelaPrincipal.h"
#include "window/Estilo.h"
#include "support/Esperar.h"
#include "support/ProgramaAlvo.h"
#include "support/ProgramaTeste.h"
#include "support/ServidorHttp.h"
#include "support/TempDir.h"
#include "support/VariavelAmbiente.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::FbMode;
using testsupport::IntegradorIniciado;
using testsupport::PastaProgramaTeste;

constexpr const char* kTituloJanela = "^VELTRAX INTEGRADOR V\\. ";

// A program's standard output, or nothing when it failed.
std::optional<std::string> Executar(const QString& programa, const QStringList& argumentos, int limiteMs = 30000) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(limiteMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput().toStdString();
}

// The screen and the databases are asked through other processes (xdotool,
// the Firebird server): not too often.
template <typename F>
bool Dentro(std::chrono::milliseconds limite, F condicao) {
    return testsupport::Dentro(limite, condicao, 100ms);
}

struct Geometria {
    int x = 0, y = 0, largura = 0, altura = 0;
};

// The virtual display as xdotool and import see it.
class Tela {
public:
    // The X window shown with a title matching `titulo` (a regular
    // expression), waiting up to `limite` for it.
    static std::optional<QString> Janela(const char* titulo, std::chrono::milliseconds limite = 60s) {
        std::optional<QString> id;
        Dentro(limite, [&] {
            const auto saida = Executar("xdotool", {"search", "--onlyvisible", "--name", titulo});
            if (saida && !saida->empty()) id = QString::fromStdString(saida->substr(0, saida->find('\n')));
            return id.has_value();
        });
        return id;
    }

    static bool Aberta(const char* titulo) { return Janela(titulo, 0ms).has_value(); }

    // The titles of the windows on the screen, for a failure's message; the
    // whole screen is photographed too.
    static std::string Descrever() {
        std::string r = "windows on the screen:";
        std::istringstream ids(Executar("xdotool", {"search", "--onlyvisible", "--name", "."}).value_or(""));
        for (std::string id; std::getline(ids, id);)
            r += " \"" + Executar("xdotool", {"getwindowname", QString::fromStdString(id)}).value_or("?") + "\"";
        Foto("root", "tela-inteira");
        return r;
    }

    static Geometria GeometriaDe(const QString& janela) {
        Geometria g;
        const auto saida = Executar("xdotool", {"getwindowgeometry", "--shell", janela});
        std::istringstream linhas(saida.value_or(""));
        for (std::string l; std::getline(linhas, l);) {
            const auto igual = l.find('=');
            if (igual == std::string::npos) continue;
            const std::string nome = l.substr(0, igual);
            const int valor = std::atoi(l.c_str() + igual + 1);
            if (nome == "X") g.x = valor;
            if (nome == "Y") g.y = valor;
            if (nome == "WIDTH") g.largura = valor;
            if (nome == "HEIGHT") g.altura = valor;
        }
        return g;
    }

    // A click at (x, y) of the window, with the real pointer.
    static void Clicar(const QString& janela, int x, int y) {
        Executar("xdotool", {"mousemove", "--window", janela, QString::number(x), QString::number(y), "click", "1"});
    }

    // Keys typed with the pointer over the window: without a window manager
    // the keyboard follows the pointer.
    static void Teclas(const QString& janela, const QString& teclas) {
        const Geometria g = GeometriaDe(janela);
        Executar("xdotool", {"mousemove", "--window", janela, QString::number(g.largura / 2),
                             QString::number(g.altura / 2), "key", "--delay", "80", teclas});
    }

    static QImage Foto(const QString& janela, const std::string& nome) {
        const auto png = Executar("import", {"-window", janela, "png:-"});
        QImage foto;
        if (png) foto.loadFromData(reinterpret_cast<const uchar*>(png->data()), static_cast<int>(png->size()), "PNG");
        const fs::path pasta = fs::current_path() / "capturas-janela";
        fs::create_directories(pasta);
        foto.save(QString::fromStdString((pasta / (nome + ".png")).string()));
        return foto;
    }
};

// How many pixels of `area` have a colour close to `cor`.
int PixelsDaCor(const QImage& foto, const QRect& area, QColor cor) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom() && y < foto.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < foto.width(); ++x) {
            const QColor c = foto.pixelColor(x, y);
            if (std::abs(c.red() - cor.red()) < 40 && std::abs(c.green() - cor.green()) < 40 &&
                std::abs(c.blue() - cor.blue()) < 40)
                ++n;
        }
    return n;
}

QImage Recorte(const QImage& foto, const QRect& area) { return foto.copy(area).convertToFormat(QImage::Format_RGB32); }

// The session's end as the system announces it at a log-off, sent to the
// program's windows by the Windows helper beside the programs; it returns
// once every window has answered (a run under way is waited for).
bool EncerrarSessao() {
    const fs::path auxiliar = fs::path(std::getenv("VELTRAX_TESTE_WINDOWS")) / "encerrar-sessao.exe";
    const auto comando = testsupport::ComandoDoPrograma(auxiliar, {"VELTRAX_Integrador.exe"});
    QStringList argumentos;
    for (auto a = comando.begin() + 1; a != comando.end(); ++a) argumentos << QString::fromStdString(*a);
    return Executar(QString::fromStdString(comando.front()), argumentos, 90000).has_value();
}

class JanelaWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::AlvoWindows()) GTEST_SKIP() << "VELTRAX_TESTE_WINDOWS not set (the Windows build's tests set it)";
        if (!testsupport::testServer()) GTEST_SKIP() << "VELTRAX_TEST_FB_SERVER not set";
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (the Windows build runs this under xvfb-run)";
        testsupport::InstalarTransmissorLocal(programa.pasta());
    }

    // The window of a program started in window mode, once it is shown.
    QString AbrirJanela() {
        integrador.emplace(programa.pasta(), std::vector<std::string>{});
        const auto janela = Tela::Janela(kTituloJanela);
        if (!janela) ADD_FAILURE() << "the window did not open; " << Tela::Descrever() << "\n" << integrador->saida();
        return janela.value_or("");
    }

    // Attachments go to the loopback storage, or to a port that refuses.
    testsupport::VariavelAmbiente s3{"VELTRAX_S3_ENDPOINT",
                                     std::getenv("VELTRAX_TEST_S3") ? std::getenv("VELTRAX_TEST_S3") : "http://127.0.0.1:9"};
    PastaProgramaTeste programa{FbMode::Server};
    std::optional<IntegradorIniciado> integrador;
};

const app::TelaPrincipal kTela;
using janela::kAlturaCabecalho;
// The virtual display's width, as windows/CMakeLists.txt starts xvfb-run.
constexpr int kLarguraTela = 1024;

// Opened in window mode, the window shows the broker and the databases in
// its header, its button synchronises to the end, and Alt+F4 closes it.
TEST_F(JanelaWindows, OpensWithItsValuesSynchronisesAtTheButtonAndClosesWithAltF4) {
    const QString janela = AbrirJanela();
    ASSERT_FALSE(janela.isEmpty());
    const Geometria g = Tela::GeometriaDe(janela);
    EXPECT_EQ(g.largura, app::TelaPrincipal::kLarguraMinima);
    EXPECT_EQ(g.altura, app::TelaPrincipal::kAlturaMinima);
    std::this_thread::sleep_for(1s);  // painted
    const QImage inicio = Tela::Foto(janela, "janela-aberta");
    ASSERT_FALSE(inicio.isNull());
    // The header is black with the broker's name, the serial number and the
    // databases written in white, the captions in light blue; the body white.
    EXPECT_GT(PixelsDaCor(inicio, QRect(0, 0, g.largura, 10), Qt::black), g.largura * 8);
    EXPECT_GT(PixelsDaCor(inicio, QRect(0, 10, g.largura, 30), Qt::white), 40) << "the broker's name";
    EXPECT_GT(PixelsDaCor(inicio, QRect(120, 126, 500, 50), Qt::white), 40) << "the databases' names";
    EXPECT_GT(PixelsDaCor(inicio, QRect(0, 70, 120, 100), janela::Cor(app::kAzulClaro)), 40) << "the captions";
    EXPECT_GT(PixelsDaCor(inicio, QRect(0, kAlturaCabecalho + 60, g.largura, 40), Qt::white), g.largura * 30);

    Tela::Clicar(janela, app::TelaPrincipal::kLarguraMinima / 2, kTela.JSBSincronizar.topo + 20);
    const fs::path entregues = programa.pasta() / "Veltrax" / "entregues";
    EXPECT_TRUE(Dentro(180s, [&] { return fs::exists(entregues) && !fs::is_empty(entregues); }))
        << integrador->saida() << programa.textoLog();
    // The run's end row (its version) is written last.
    EXPECT_TRUE(Dentro(180s, [&] {
        const auto versoes = programa.versoesControle();
        return !versoes.empty() && versoes.back() != "SINC";
    })) << programa.textoLog();
    std::this_thread::sleep_for(2s);
    Tela::Foto(janela, "janela-depois-da-sincronizacao");

    Tela::Teclas(janela, "alt+F4");
    EXPECT_EQ(integrador->terminar(30000), 0) << integrador->saida();
    EXPECT_FALSE(Tela::Aberta(kTituloJanela));
}

// Ctrl+T opens the test panel over the right half of the header and closes
// it again; a T alone changes nothing.
TEST_F(JanelaWindows, CtrlTOpensAndClosesTheTestPanel) {
    const QString janela = AbrirJanela();
    ASSERT_FALSE(janela.isEmpty());
    std::this_thread::sleep_for(1s);
    const QRect painel(app::TelaPrincipal::kLarguraMinima / 2, 0, app::TelaPrincipal::kLarguraMinima / 2,
                       kAlturaCabecalho);
    const QImage antes = Recorte(Tela::Foto(janela, "painel-antes"), painel);
    Tela::Teclas(janela, "t");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Recorte(Tela::Foto(janela, "painel-t-sozinho"), painel), antes) << "T alone";
    Tela::Teclas(janela, "ctrl+t");
    std::this_thread::sleep_for(1s);
    const QImage aberto = Recorte(Tela::Foto(janela, "painel-aberto"), painel);
    EXPECT_NE(aberto, antes) << "Ctrl+T did not open the panel";
    // The switches' captions are written in white on the panel.
    EXPECT_GT(PixelsDaCor(aberto, QRect(0, 0, aberto.width(), aberto.height()), Qt::white), 200);
    Tela::Teclas(janela, "ctrl+t");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Recorte(Tela::Foto(janela, "painel-fechado"), painel), antes) << "Ctrl+T did not close the panel";
}

// Without a Firebird client the program cannot open the databases: a box
// says which file is missing and why, and after it the program ends.
TEST_F(JanelaWindows, WithoutAFirebirdClientABoxNamesTheMissingFile) {
    testsupport::InstalarExecutavel(programa.pasta());
    fs::remove(programa.pasta() / "fbclient.dll");
    integrador.emplace(programa.pasta(), std::vector<std::string>{});
    const auto caixa = Tela::Janela("^Erro$");
    ASSERT_TRUE(caixa) << Tela::Descrever() << integrador->saida();
    Tela::Foto(*caixa, "sem-cliente-do-firebird");
    const std::string log = programa.textoLog();
    EXPECT_NE(log.find("ERRO 1"), std::string::npos) << log;
    EXPECT_NE(log.find("fbclient.dll"), std::string::npos) << log;
    EXPECT_FALSE(Tela::Aberta(kTituloJanela)) << "the main window opened behind the box";
    Tela::Teclas(*caixa, "Return");
    EXPECT_EQ(integrador->terminar(30000), 0) << integrador->saida();
    EXPECT_FALSE(Tela::Aberta("^Erro$"));
}

// Asked whether to update, the operator says yes; while the newer version
// downloads, a borderless blue notice stands in the middle of the screen,
// before the main window opens.
TEST_F(JanelaWindows, ANoticeStandsOnTheScreenWhileANewVersionDownloads) {
    testsupport::ServidorHttp bucket;
    bucket.Servir(testsupport::kCaminhoSendQueue, testsupport::BytesTransmissorLocal());
    bucket.Servir(testsupport::kCaminhoVersoes, testsupport::ArquivoVersoes({{"versao=2.01", "minima=5.10.02", ""}}));
    testsupport::ServidorHttp::Resposta lenta;
    lenta.gerado = 1 << 20;
    lenta.gotejar = 100ms;  // a download that does not end while the test looks
    bucket.Responder("/integrador-atualizacoes/VELTRAX_IntegradorV2.01" + testsupport::SufixoPrograma(), lenta);
    integrador.emplace(programa.pasta(), std::vector<std::string>{}, testsupport::Tela::Herdada, bucket.endereco());
    // The operator is asked first, "Sim" being the default answer.
    const auto pergunta = Tela::Janela("^Confirmação$");
    ASSERT_TRUE(pergunta) << Tela::Descrever() << integrador->saida() << programa.textoLog();
    Tela::Foto(*pergunta, "pergunta-atualizar");
    Tela::Teclas(*pergunta, "Return");
    const auto aviso = Tela::Janela("^VELTRAX Integrador$");
    ASSERT_TRUE(aviso) << Tela::Descrever() << integrador->saida() << programa.textoLog();
    const Geometria g = Tela::GeometriaDe(*aviso);
    EXPECT_EQ(g.largura, 450);
    EXPECT_EQ(g.altura, 130);
    EXPECT_EQ(g.x + g.largura / 2, kLarguraTela / 2);
    std::this_thread::sleep_for(1s);
    const QImage foto = Tela::Foto(*aviso, "aviso-atualizando");
    EXPECT_GT(PixelsDaCor(foto, QRect(0, 0, 20, 130), janela::kAzulBarra), 20 * 120);
    EXPECT_GT(PixelsDaCor(foto, QRect(24, 0, 360, 130), Qt::white), 100) << "its text";
    EXPECT_FALSE(Tela::Aberta(kTituloJanela));
}

// The end of the session (a log-off) ends the program as a stop request
// does: the window goes and the exit code is 0.
TEST_F(JanelaWindows, TheEndOfTheSessionEndsTheProgram) {
    const QString janela = AbrirJanela();
    ASSERT_FALSE(janela.isEmpty());
    ASSERT_TRUE(EncerrarSessao());
    EXPECT_EQ(integrador->terminar(60000), 0) << integrador->saida();
    EXPECT_FALSE(Tela::Aberta(kTituloJanela));
}

// The end of the session during a run stops it as "Parar" does: the hanging
// transmitter (and its child) is ended, the run writes its end row and the
// program ends with 0, within the time the system holds the session for it.
TEST_F(JanelaWindows, TheEndOfTheSessionDuringARunStopsTheRunAndEndsTheProgram) {
    const fs::path veltrax = programa.pasta() / "Veltrax";
    fs::copy_file(fs::path(std::getenv("VELTRAX_TESTE_WINDOWS")) / "sendQueue-comportamento.exe",
                  veltrax / "sendQueue.exe", fs::copy_options::overwrite_existing);
    testsupport::writeFile(veltrax / "comportamento.txt", "pendurar\n");
    const QString janela = AbrirJanela();
    ASSERT_FALSE(janela.isEmpty());
    Tela::Clicar(janela, app::TelaPrincipal::kLarguraMinima / 2, kTela.JSBSincronizar.topo + 20);
    ASSERT_TRUE(Dentro(180s, [&] { return fs::exists(veltrax / "filho.pid"); }))
        << "the run did not reach its transmitter\n" << programa.textoLog();
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_TRUE(EncerrarSessao());
    EXPECT_EQ(integrador->terminar(10000), 0) << integrador->saida() << programa.textoLog();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 40s);
    const auto versoes = programa.versoesControle();
    ASSERT_FALSE(versoes.empty());
    EXPECT_NE(versoes.back(), "SINC") << "no end row";
    // The run stopped as asked, not by the forced end that follows a stop
    // request the program did not obey.
    EXPECT_EQ(programa.textoLog().find("Encerramento forçado"), std::string::npos) << programa.textoLog();
    EXPECT_FALSE(fs::is_empty(veltrax / "fila")) << "the documents wait for the next run";
}

}  // namespace
