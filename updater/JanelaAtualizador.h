#pragma once
// The updater's window: borderless, blue, centred, with a line of text and
// the busy indicator. It only shows that something is under way.
#include <QWidget>

namespace atualizador {

class JanelaAtualizador : public QWidget {
public:
    JanelaAtualizador();
    static constexpr const char* kTexto = "Atualizando o integrador do VELTRAX... aguarde";

protected:
    void showEvent(QShowEvent* evento) override;
};

}  // namespace atualizador
