#pragma once
// The update notice as a window: shown and painted at once when created.
#include <memory>

#include "app/AvisoAtualizando.h"
#include "window/JanelaAtualizando.h"

namespace janela {

class AvisoAtualizandoJanela : public app::AvisoAtualizando {
public:
    AvisoAtualizandoJanela();
    const JanelaAtualizando& janela() const { return janela_; }

private:
    JanelaAtualizando janela_;
};

// The factory the program hands to TFPrincipal when it has a window.
app::CriarAvisoAtualizando CriarAvisoAtualizandoJanela();

}  // namespace janela
