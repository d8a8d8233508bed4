/*
 * Builds the main window's controls once, at fixed positions: the black header, the test-switch
 * panel over its right half, the progress bar, the status line, the busy indicator and two
 * buttons. Renderizar then copies every value of p_.tela onto them. TFPrincipal reaches Renderizar
 * through aoMudarTela, which the constructor sets and the destructor clears. The operator's
 * actions go the other way: a switch click goes through p_.MudarTela, the buttons go to the cycle
 * or to btnEnviarTudoClick, letter keys go to FormKeyDown, and closing goes to FormClose.
 */
#include "window/JanelaPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <exception>

#include "errorreport/TratadorErros.h"
#include "initialload/CargaInicial.h"
#include "sync/CicloSincronizacao.h"
#include "sync/FecharJanela.h"
#include "window/Estilo.h"
#include "window/IndicadorOcupado.h"

namespace janela {
namespace {

constexpr int kMargem = 16;

QString Q(const std::string& texto) { return QString::fromStdString(texto); }

// Each label is pixels + 8 tall, e.g. 21 for the default 13-pixel font, and largura wide.
QLabel* Rotulo(QWidget* pai, const QString& texto, QColor cor, int x, int y, int largura, int pixels = 13) {
    auto* l = new QLabel(texto, pai);
    l->setFont(Fonte(pixels));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, cor);
    l->setPalette(pal);
    l->setGeometry(x, y, largura, pixels + 8);
    return l;
}

void Colorir(QLabel* l, QColor cor) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, cor);
    l->setPalette(pal);
}

// The test switches in the panel's order, with their captions.
struct DescricaoChave {
    // A pointer to member picks the same switch out of any ChavesTeste, so this one table serves
    // both to build the panel and for Renderizar to read the values back.
    app::ChaveTeste app::ChavesTeste::*chave;
    const char* caption;
};
constexpr DescricaoChave kChaves[] = {
    {&app::ChavesTeste::CBEnviarDados, "Enviar DADOS"},
    {&app::ChavesTeste::CBEnviarAnexos, "Enviar ANEXOS"},
    {&app::ChavesTeste::CBSalvarJson, "Salvar Json"},
    {&app::ChavesTeste::CBModoTeste, "Modo de TESTE"},
    {&app::ChavesTeste::CBTesteMarcarProcessados, "Marcar registros como processados"},
    {&app::ChavesTeste::CBTesteJsonDev, "Enviar JSONs para ambiente de teste (DEV)"},
    {&app::ChavesTeste::CBTesteAnexosDev, "Enviar ANEXOS para o ambiente de teste (DEV)"},
};

}  // namespace

JanelaPrincipal::JanelaPrincipal(app::TFPrincipal& principal) : p_(principal) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(Fonte(12));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBranco);
    setPalette(pal);
    montarCabecalho();
    montarCorpo();
    montarPainelTeste();
    // The window sees every key before the focused control.
    qApp->installEventFilter(this);
    // On Windows Qt announces the end of the session with aboutToQuit and
    // then closes the windows itself: no question then.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { fimDeSessao_ = true; });
    // This is set before the first Renderizar, so any later change of the displayed values redraws
    // the window.
    p_.aoMudarTela = [this] { Renderizar(); };
    Renderizar();
}

JanelaPrincipal::~JanelaPrincipal() {
    // Cleared first, so a change of the displayed values after this point calls nothing on a
    // window being destroyed.
    p_.aoMudarTela = nullptr;
    qApp->removeEventFilter(this);
}

void JanelaPrincipal::montarCabecalho() {
    auto* cabecalho = new QFrame(this);
    cabecalho->setGeometry(0, 0, app::TelaPrincipal::kLarguraMinima, kAlturaCabecalho);
    cabecalho->setAutoFillBackground(true);
    QPalette pal = cabecalho->palette();
    pal.setColor(QPalette::Window, kPreto);
    cabecalho->setPalette(pal);
    const QColor azul = Cor(app::kAzulClaro);
    LCorretora = Rotulo(cabecalho, "", kBranco, kMargem, 14, 600, 19);
    LCorretora->setFont(Fonte(19, true));
    LNrSerie = Rotulo(cabecalho, "", kBranco, kMargem, 44, 300);
    Rotulo(cabecalho, "Carga Inicial:", azul, kMargem, 70, 100);
    LCargaInicial = Rotulo(cabecalho, "", azul, kMargem + 100, 70, 200);
    Rotulo(cabecalho, "S.O:", azul, kMargem, 100, 100);
    LWindows = Rotulo(cabecalho, "", kBranco, kMargem + 100, 100, 500);
    Rotulo(cabecalho, "Banco:", azul, kMargem, 126, 100);
    LBanco = Rotulo(cabecalho, "", kBranco, kMargem + 100, 126, 520);
    Rotulo(cabecalho, "Banco Anexos:", azul, kMargem, 152, 100);
    LBancoAnexos = Rotulo(cabecalho, "", kBranco, kMargem + 100, 152, 520);
}

void JanelaPrincipal::montarPainelTeste() {
    const int largura = app::TelaPrincipal::kLarguraMinima / 2;
    PTeste = new QFrame(this);
    // The panel starts at half the minimum width and lies over the header's right half with the
    // same height.
    PTeste->setGeometry(largura, 0, largura, kAlturaCabecalho);
    PTeste->setAutoFillBackground(true);
    QPalette pal = PTeste->palette();
    pal.setColor(QPalette::Window, kPreto);
    pal.setColor(QPalette::WindowText, kBranco);
    pal.setColor(QPalette::ButtonText, kBranco);
    PTeste->setPalette(pal);
    // i indexes kChaves and chaves in the same order. Each box sits 25 pixels below the one
    // before, starting at y 8, so the seventh is at 158 and ends at 180, inside the 191-pixel
    // header.
    for (size_t i = 0; i < chaves.size(); ++i) {
        auto* cb = new QCheckBox(kChaves[i].caption, PTeste);
        cb->setFont(Fonte(12));
        cb->setPalette(pal);
        cb->setGeometry(10, 8 + static_cast<int>(i) * 25, largura - 20, 22);
        // chave refers into p_.tela and is captured by reference, so the click handler writes to
        // that same switch.
        app::ChaveTeste& chave = p_.tela.chaves.*kChaves[i].chave;
        // clicked fires only on the operator's clicks, not on the setChecked calls in Renderizar,
        // so drawing the window never writes a value back.
        connect(cb, &QCheckBox::clicked, this, [this, &chave, i](bool marcada) {
            // The change is made inside MudarTela's callback. Toggling "Modo de TESTE" also runs
            // CBModoTesteClick on the same TelaPrincipal.
            p_.MudarTela([&chave, marcada, i](app::TelaPrincipal& t) {
                chave.marcada = marcada;
                if (kChaves[i].chave == &app::ChavesTeste::CBModoTeste) t.chaves.CBModoTesteClick();
            });
        });
        chaves[i] = cb;
    }
}

void JanelaPrincipal::montarCorpo() {
    const int largura = app::TelaPrincipal::kLarguraMinima - 2 * kMargem;
    FPBEnvia = new QProgressBar(this);
    FPBEnvia->setGeometry(kMargem, kAlturaCabecalho + 16, largura, 22);
    FPBEnvia->setTextVisible(false);
    FPBEnvia->setStyleSheet("QProgressBar { border: 1px solid #B0B0B0; background: white; }"
                            "QProgressBar::chunk { background: #008ADE; }");
    LStatus = Rotulo(this, "", kPreto, kMargem, kAlturaCabecalho + 48, largura - 48);
    JvGIFAnimator = new IndicadorOcupado(this, kAzulBarra);
    // The status label stops 48 pixels short of the bar's right edge, and the 32-pixel indicator
    // sits in that gap at the end of the status line.
    JvGIFAnimator->move(kMargem + largura - 32, kAlturaCabecalho + 44);
    JSBSincronizar = new QPushButton(this);
    btnEnviarTudo = new QPushButton(this);
    for (QPushButton* b : {JSBSincronizar, btnEnviarTudo}) {
        b->setFont(Fonte(14, true));
        b->setFocusPolicy(Qt::StrongFocus);
    }
    btnEnviarTudo->setStyleSheet("QPushButton { color: white; background: black; border: 1px solid black; }");
    connect(JSBSincronizar, &QPushButton::clicked, this, [this] {
        // Until DefinirCiclo has been called, ciclo_ is null and the button does nothing.
        if (ciclo_) ciclo_->JSBSincronizarClick();
    });
    connect(btnEnviarTudo, &QPushButton::clicked, this, [this] {
        // An exception must not leave a Qt slot, so any std::exception goes to
        // TratarErroNaoTratado instead.
        try {
            cargainicial::btnEnviarTudoClick(p_);
        } catch (const std::exception&) {
            relatorioerro::TratarErroNaoTratado(std::current_exception());
        }
    });
}

void JanelaPrincipal::Renderizar() {
    const app::TelaPrincipal& t = p_.tela;
    setWindowTitle(Q(t.caption));
    // The size comes from tela on every render, so the window's fixed size can change between
    // renders.
    setFixedSize(t.largura, t.altura);
    LCorretora->setText(Q(t.LCorretora));
    LNrSerie->setText(Q(t.LNrSerie));
    LCargaInicial->setText(Q(t.LCargaInicial));
    Colorir(LCargaInicial, Cor(t.corCargaInicial));
    LWindows->setText(Q(t.LWindows));
    LBanco->setText(Q(t.LBanco));
    LBancoAnexos->setText(Q(t.LBancoAnexos));
    LStatus->setText(Q(t.LStatus));
    FPBEnvia->setRange(t.FPBEnvia.minimo, t.FPBEnvia.maximo);
    FPBEnvia->setValue(t.FPBEnvia.posicao);
    JvGIFAnimator->setVisible(t.JvGIFAnimator);
    constexpr int kLarguraBotao = 180, kAlturaBotao = 40;
    // Both buttons are centred on the minimum width: (kLarguraMinima - 180) / 2. Only their top,
    // text, visibility and enabled state come from tela.
    const int esquerda = (app::TelaPrincipal::kLarguraMinima - kLarguraBotao) / 2;
    const std::pair<QPushButton*, const app::Botao*> botoes[] = {{JSBSincronizar, &t.JSBSincronizar},
                                                                  {btnEnviarTudo, &t.btnEnviarTudo}};
    for (const auto& [botao, dados] : botoes) {
        botao->setText(Q(dados->caption));
        botao->setGeometry(esquerda, dados->topo, kLarguraBotao, kAlturaBotao);
        botao->setVisible(dados->visivel);
        botao->setEnabled(dados->habilitado);
    }
    PTeste->setVisible(t.PTeste);
    for (size_t i = 0; i < chaves.size(); ++i) {
        const app::ChaveTeste& chave = t.chaves.*kChaves[i].chave;
        chaves[i]->setChecked(chave());
        chaves[i]->setEnabled(chave.habilitada);
    }
}

bool JanelaPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    auto* alvo = objeto->isWidgetType() ? static_cast<QWidget*>(objeto) : nullptr;
    if (evento->type() == QEvent::KeyPress && alvo && alvo->window() == this) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const Qt::KeyboardModifiers m = tecla->modifiers();
        const int k = tecla->key();
        // Only the keys A to Z count. Qt's letter key codes are consecutive, so 'A' + (k - Key_A)
        // gives the capital letter whether Shift is held or not, and Alt and Meta count as one
        // flag. Returning true consumes the key, so the focused control never gets it; any other
        // key passes on.
        if (k >= Qt::Key_A && k <= Qt::Key_Z &&
            p_.FormKeyDown(static_cast<char>('A' + (k - Qt::Key_A)), m & Qt::ControlModifier, m & Qt::ShiftModifier,
                           m & (Qt::AltModifier | Qt::MetaModifier)))
            return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void JanelaPrincipal::showEvent(QShowEvent* evento) {
    // Centred on the screen it opens on.
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    QWidget::showEvent(evento);
    // Shown by the program (not restored by the system): once the window is
    // on the screen, the reminder of an unfinished initial load.
    if (!evento->spontaneous()) QTimer::singleShot(0, this, [this] { lembrarCargaInicial(); });
}

void JanelaPrincipal::lembrarCargaInicial() {
    try {
        // When aoMostrar_ is unset or returns false, the window is not brought to the front.
        if (!aoMostrar_ || !aoMostrar_()) return;
    } catch (const std::exception&) {
        relatorioerro::TratarErroNaoTratado(std::current_exception());
        return;
    }
    raise();
    activateWindow();
}

void JanelaPrincipal::closeEvent(QCloseEvent* evento) {
    // Without a cycle the window closes freely. With one, FormClose's answer decides whether the
    // close goes ahead, and it is told whether the session is ending.
    if (!ciclo_ || sincronizacao::FormClose(p_, *ciclo_, fimDeSessao_))
        evento->accept();
    else
        evento->ignore();
}

}  // namespace janela
