#pragma once
// Message boxes, questions and input prompts as real dialogs, on the window
// thread (DialogosNaJanela brings the worker's questions there).
#include "app/Dialogos.h"

class QWidget;

namespace janela {

class DialogosJanela : public app::Dialogos {
public:
    void Mensagem(const std::string& titulo, const std::string& texto, app::Icone icone) override;
    bool Perguntar(const std::string& titulo, const std::string& texto, app::Icone icone, bool padraoNao) override;
    std::string PerguntarTexto(const std::string& titulo, const std::string& pergunta,
                               const std::string& textoInicial) override;
    std::string PerguntarSenha(const std::string& titulo, const std::string& pergunta,
                               const std::string& textoInicial) override;

private:
    std::string Prompt(const std::string& titulo, const std::string& pergunta, const std::string& textoInicial,
                       bool senha);
};

}  // namespace janela
