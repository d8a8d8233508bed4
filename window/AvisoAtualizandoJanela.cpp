#include "window/AvisoAtualizandoJanela.h"

#include <QApplication>

namespace janela {

AvisoAtualizandoJanela::AvisoAtualizandoJanela() {
    janela_.show();
    // The download that follows blocks this thread: paint the notice first.
    QApplication::processEvents();
}

app::CriarAvisoAtualizando CriarAvisoAtualizandoJanela() {
    return [] { return std::make_unique<AvisoAtualizandoJanela>(); };
}

}  // namespace janela
