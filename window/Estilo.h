#pragma once
// Colours and fonts of the integrator's windows.
#include <QColor>
#include <QFont>

#include "app/TelaPrincipal.h"

namespace janela {

inline const QColor kAzulBarra{0x00, 0x8A, 0xDE};  // progress bar, notice window
inline const QColor kPreto{0, 0, 0};
inline const QColor kBranco{0xFF, 0xFF, 0xFF};

// The height of the main window's black header (and of the test panel over
// its right half).
inline constexpr int kAlturaCabecalho = 191;

inline QColor Cor(const app::Cor& c) { return QColor(c.r, c.g, c.b); }

// The project's font family (installed with fonts-dejavu-core), at a pixel size.
inline QFont Fonte(int pixels, bool negrito = false) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

}  // namespace janela
