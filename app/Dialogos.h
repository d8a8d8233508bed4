#pragma once
// How the program shows its messages to the operator. The window draws them;
// without a window they go to standard error (standard output for the
// command-line initial load); tests record them. Automatic mode shows nothing
// (the callers check the mode).
#include <cstdio>
#include <string>

namespace app {

enum class Icone { Erro, Atencao, Informacao, Pergunta };

class Dialogos {
public:
    virtual ~Dialogos() = default;
    // A message box without owner window, with an OK button.
    virtual void Mensagem(const std::string& titulo, const std::string& texto, Icone icone) = 0;
    // A question with Yes and No buttons; true for Yes. Closing it is No.
    // `padraoNao`: No is the default button.
    virtual bool Perguntar(const std::string& titulo, const std::string& texto, Icone icone, bool padraoNao) = 0;
    // A one-field input prompt with OK and Cancel; the text entered on OK,
    // `textoInicial` (the field's pre-filled text) on Cancel.
    virtual std::string PerguntarTexto(const std::string& titulo, const std::string& pergunta,
                                       const std::string& textoInicial) = 0;
    // The same prompt for a password: its text is never shown or echoed
    // (a window masks the field; without one the echo reads "****"). By
    // default the plain prompt.
    virtual std::string PerguntarSenha(const std::string& titulo, const std::string& pergunta,
                                       const std::string& textoInicial);
};

// Writes each message to standard error: the stand-in while no window exists.
// Shows the messages of another port on the window thread, also when they
// are asked from the synchronisation worker (which waits for the answer).
class DialogosNaJanela : public Dialogos {
public:
    explicit DialogosNaJanela(Dialogos& destino) : destino_(destino) {}
    void Mensagem(const std::string& titulo, const std::string& texto, Icone icone) override;
    bool Perguntar(const std::string& titulo, const std::string& texto, Icone icone, bool padraoNao) override;
    std::string PerguntarTexto(const std::string& titulo, const std::string& pergunta,
                               const std::string& textoInicial) override;
    std::string PerguntarSenha(const std::string& titulo, const std::string& pergunta,
                               const std::string& textoInicial) override;

private:
    Dialogos& destino_;
};

// Without a window nobody can answer: every question gets its default, every
// prompt its pre-filled text (as Cancel would). Each message is one "[title]
// text" entry on `saida`, without carriage returns.
class DialogosConsole : public Dialogos {
public:
    explicit DialogosConsole(std::FILE* saida = stderr) : saida_(saida) {}
    void Mensagem(const std::string& titulo, const std::string& texto, Icone icone) override;
    bool Perguntar(const std::string& titulo, const std::string& texto, Icone icone, bool padraoNao) override;
    std::string PerguntarTexto(const std::string& titulo, const std::string& pergunta,
                               const std::string& textoInicial) override;
    std::string PerguntarSenha(const std::string& titulo, const std::string& pergunta,
                               const std::string& textoInicial) override;

private:
    std::FILE* saida_;
};

}  // namespace app
