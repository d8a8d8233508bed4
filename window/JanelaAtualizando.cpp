/*
 * Builds the fixed 450 × 130 notice: a blue background, white bold wrapped text in the left 360
 * pixels, and a white busy indicator at the right, vertically centred. The window centres itself
 * each time it is shown.
 */
#include "window/JanelaAtualizando.h"

#include <QLabel>
#include <QScreen>

#include "window/Estilo.h"
#include "window/IndicadorOcupado.h"

namespace janela {

JanelaAtualizando::JanelaAtualizando(const QString& texto) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(450, 130);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kAzulBarra);
    pal.setColor(QPalette::WindowText, kBranco);
    setPalette(pal);
    auto* rotulo = new QLabel(texto, this);
    rotulo->setFont(Fonte(18, true));
    rotulo->setPalette(pal);
    rotulo->setWordWrap(true);
    rotulo->setGeometry(24, 0, 360, 130);
    auto* indicador = new IndicadorOcupado(this, kBranco);
    indicador->setGeometry(390, 45, 40, 40);
}

void JanelaAtualizando::showEvent(QShowEvent* evento) {
    // Centring here rather than in the constructor uses the screen the window is about to open on.
    // With no screen, the window keeps its position.
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    QWidget::showEvent(evento);
}

}  // namespace janela
