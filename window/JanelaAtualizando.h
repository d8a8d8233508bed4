#pragma once
// The notice shown while a new version is downloaded: a borderless blue
// window on top of the others, centred, with a line of text and the busy
// indicator. It has no behaviour of its own.
#include <QWidget>

namespace janela {

class JanelaAtualizando : public QWidget {
public:
    JanelaAtualizando();
    static constexpr const char* kTexto = "Atualizando sistema... aguarde";

protected:
    void showEvent(QShowEvent* evento) override;
};

}  // namespace janela
