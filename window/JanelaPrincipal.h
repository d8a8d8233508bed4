#pragma once
// The main window: a view of the displayed values of TFPrincipal (TelaPrincipal
// and its test switches) that forwards the operator's actions. It decides
// nothing itself: the button presses the cycle driver's button, the
// initial-load button runs btnEnviarTudoClick, closing asks FormClose, being
// shown runs FormShow, the shortcuts go to FormKeyDown, the switches write
// through.
//
// Window thread only. Every change of the displayed values reaches it through
// TFPrincipal::aoMudarTela and is drawn at once.
#include <QWidget>
#include <array>
#include <functional>

#include "app/TFPrincipal.h"

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace sincronizacao {
class CicloSincronizacao;
}

namespace janela {

class IndicadorOcupado;

class JanelaPrincipal : public QWidget {
public:
    explicit JanelaPrincipal(app::TFPrincipal& principal);
    ~JanelaPrincipal() override;

    // The cycle whose button this window presses (set once it exists; until
    // then the button does nothing and the window closes freely).
    void DefinirCiclo(sincronizacao::CicloSincronizacao* ciclo) { ciclo_ = ciclo; }
    // What the program does once the window is on the screen (its start-up's
    // FormShow): true when it showed the operator something, and the window
    // then comes to the front. Unset: nothing.
    void DefinirAoMostrar(std::function<bool()> aoMostrar) { aoMostrar_ = std::move(aoMostrar); }

    // Draws every displayed value as it is now.
    void Renderizar();

    // The controls, for tests and screenshots.
    QLabel* LCorretora;
    QLabel* LNrSerie;
    QLabel* LCargaInicial;
    QLabel* LWindows;
    QLabel* LBanco;
    QLabel* LBancoAnexos;
    QLabel* LStatus;
    QProgressBar* FPBEnvia;
    IndicadorOcupado* JvGIFAnimator;
    QPushButton* JSBSincronizar;
    QPushButton* btnEnviarTudo;
    QFrame* PTeste;
    std::array<QCheckBox*, 7> chaves{};  // in the panel's order

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void montarCabecalho();
    void montarPainelTeste();
    void montarCorpo();
    void lembrarCargaInicial();  // FormShow, then the window in front

    app::TFPrincipal& p_;
    sincronizacao::CicloSincronizacao* ciclo_ = nullptr;
    std::function<bool()> aoMostrar_;
    bool fimDeSessao_ = false;  // the system ends the session (see closeEvent)
};

}  // namespace janela
