#include "window/AvisoAtualizandoJanela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

namespace janela {

namespace {

// The longest the notice waits for the system to put it on the screen.
constexpr int kEsperaExposicaoMs = 2000;

}  // namespace

AvisoAtualizandoJanela::AvisoAtualizandoJanela() {
    janela_.show();
    // The download that follows blocks this thread, so the notice is painted
    // now. A window the system has not put on the screen yet (Windows and X11
    // show it a moment after show()) would take the paint nowhere and stay
    // blank for the whole download: wait until it is there, then paint.
    QElapsedTimer espera;
    espera.start();
    const QWindow* janela = janela_.windowHandle();
    while (janela && !janela->isExposed() && espera.elapsed() < kEsperaExposicaoMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    janela_.repaint();
    QApplication::processEvents();
}

app::CriarAvisoAtualizando CriarAvisoAtualizandoJanela() {
    return [] { return std::make_unique<AvisoAtualizandoJanela>(); };
}

}  // namespace janela
