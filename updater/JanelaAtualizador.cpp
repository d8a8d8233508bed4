/*
 * Builds a fixed 480×130 borderless window: a bold white label on blue on the left and the white
 * busy indicator on the right. showEvent centres the window on its screen every time it is shown.
 */
#include "updater/JanelaAtualizador.h"

#include <QFont>
#include <QLabel>
#include <QScreen>

#include "window/IndicadorOcupado.h"

namespace atualizador {

namespace {
const QColor kAzul{0x00, 0x8A, 0xDE};
const QColor kBranco{0xFF, 0xFF, 0xFF};
}  // namespace

JanelaAtualizador::JanelaAtualizador() {
    setWindowTitle(QString::fromUtf8("Atualização"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(480, 130);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kAzul);
    pal.setColor(QPalette::WindowText, kBranco);
    setPalette(pal);
    auto* texto = new QLabel(QString::fromUtf8(kTexto), this);
    QFont fonte("DejaVu Sans");
    fonte.setPixelSize(16);
    fonte.setBold(true);
    texto->setFont(fonte);
    texto->setPalette(pal);
    texto->setGeometry(20, 0, 400, 130);
    auto* indicador = new janela::IndicadorOcupado(this, kBranco);
    // The indicator is placed at x 425, past the 400-pixel label that starts at x 20. y 45 is (130
    // - 40) / 2, which centres it vertically.
    indicador->setGeometry(425, 45, 40, 40);
}

void JanelaAtualizador::showEvent(QShowEvent* evento) {
    // Centring uses the screen's available area, and it is done again at each show.
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    QWidget::showEvent(evento);
}

}  // namespace atualizador
