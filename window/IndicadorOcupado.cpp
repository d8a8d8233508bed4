/*
 * Animates a ring of bars with a QTimer. Every 80 ms while the widget is shown, the timer moves
 * passo_ on through 0 to 11 and asks for a repaint. paintEvent then draws twelve rounded spokes
 * around the centre, each one fainter the more steps it lies behind passo_. The timer starts on
 * show and stops on hide.
 */
#include "window/IndicadorOcupado.h"

#include <QPainter>

namespace janela {
namespace {
constexpr int kBarras = 12;
constexpr int kIntervaloMs = 80;
}  // namespace

IndicadorOcupado::IndicadorOcupado(QWidget* pai, QColor cor) : QWidget(pai), cor_(cor) {
    resize(sizeHint());
    relogio_.setInterval(kIntervaloMs);
    connect(&relogio_, &QTimer::timeout, this, [this] {
        passo_ = (passo_ + 1) % kBarras;
        update();
    });
}

void IndicadorOcupado::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const qreal lado = qMin(width(), height());
    pintor.translate(width() / 2.0, height() / 2.0);
    QPen caneta(cor_);
    caneta.setWidthF(lado / 10.0);
    caneta.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kBarras; ++i) {
        // The brightest bar is the current step; the others fade behind it.
        const int atras = (passo_ - i + kBarras) % kBarras;
        QColor c = cor_;
        c.setAlphaF(1.0 - 0.8 * atras / kBarras);
        caneta.setColor(c);
        pintor.setPen(caneta);
        pintor.save();
        pintor.rotate(360.0 * i / kBarras);
        // Each spoke runs from 22% to 42% of the smaller side away from the centre, so a widget
        // that is not square still draws a round ring.
        pintor.drawLine(QPointF(0, -lado * 0.22), QPointF(0, -lado * 0.42));
        pintor.restore();
    }
}

void IndicadorOcupado::showEvent(QShowEvent*) { relogio_.start(); }
void IndicadorOcupado::hideEvent(QHideEvent*) { relogio_.stop(); }

}  // namespace janela
