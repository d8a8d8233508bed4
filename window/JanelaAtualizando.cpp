#include "window/JanelaAtualizando.h"

#include <QLabel>
#include <QScreen>

#include "window/Estilo.h"
#include "window/IndicadorOcupado.h"

namespace janela {

JanelaAtualizando::JanelaAtualizando() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(450, 130);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kAzulBarra);
    pal.setColor(QPalette::WindowText, kBranco);
    setPalette(pal);
    auto* texto = new QLabel(kTexto, this);
    texto->setFont(Fonte(18, true));
    texto->setPalette(pal);
    texto->setGeometry(24, 0, 360, 130);
    auto* indicador = new IndicadorOcupado(this, kBranco);
    indicador->setGeometry(390, 45, 40, 40);
}

void JanelaAtualizando::showEvent(QShowEvent* evento) {
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    QWidget::showEvent(evento);
}

}  // namespace janela
