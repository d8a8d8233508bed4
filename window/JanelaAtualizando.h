#pragma once
// The notice shown while a new version is downloaded (and, with its own
// text, by the updater while it replaces the program): a borderless blue
// window on top of the others, centred, with a line of text and the busy
// indicator. It has no behaviour of its own.
#include <QWidget>

namespace janela {

class JanelaAtualizando : public QWidget {
public:
    explicit JanelaAtualizando(const QString& texto = kTexto);
    static constexpr const char* kTexto = "Atualizando sistema... aguarde";

protected:
    void showEvent(QShowEvent* evento) override;
};

}  // namespace janela
