#pragma once
// The busy indicator: a ring of twelve bars whose brightness turns, drawn
// here (no picture file). It animates only while visible.
#include <QColor>
#include <QTimer>
#include <QWidget>

namespace janela {

class IndicadorOcupado : public QWidget {
public:
    explicit IndicadorOcupado(QWidget* pai, QColor cor);
    QSize sizeHint() const override { return {32, 32}; }
    int passo() const { return passo_; }  // which bar is brightest

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor cor_;
    QTimer relogio_;
    int passo_ = 0;
};

}  // namespace janela
