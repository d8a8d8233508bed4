/*
 * Shows the program's messages, yes/no questions and text or password prompts as modal Qt dialogs,
 * each built on the stack and run with exec() until the operator answers. IconeQt maps the
 * program's icons onto Qt's, and Texto turns the texts' line ends into the LF the box breaks at.
 * Every dialog is passed to RegistrarAoAbrir before exec(), so under the test variable it is
 * recorded and closed instead of waiting. PerguntarTexto and PerguntarSenha share Prompt and
 * differ only in whether the field hides its text.
 */
#include "window/DialogosJanela.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "window/RegistroCaixas.h"

namespace janela {
namespace {

QMessageBox::Icon IconeQt(app::Icone icone) {
    switch (icone) {
        case app::Icone::Erro: return QMessageBox::Critical;
        case app::Icone::Atencao: return QMessageBox::Warning;
        case app::Icone::Informacao: return QMessageBox::Information;
        case app::Icone::Pergunta: return QMessageBox::Question;
    }
    // Reached only when icone holds a value outside the four enumerators; the box then shows no
    // icon.
    return QMessageBox::NoIcon;
}

// Texts carry CR LF line ends, or (as the run log's entries) single CRs
// between their parts; the box breaks lines at LF.
QString Texto(const std::string& texto) {
    // The order matters: CR LF pairs go first, so "a\r\nb" becomes the single break "a\nb" and not
    // two; only then do the lone CRs become LF, so "a\rb" becomes "a\nb".
    return QString::fromStdString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
}

}  // namespace

void DialogosJanela::Mensagem(const std::string& titulo, const std::string& texto, app::Icone icone) {
    QMessageBox caixa(IconeQt(icone), QString::fromStdString(titulo), Texto(texto), QMessageBox::Ok);
    RegistrarAoAbrir(caixa);
    caixa.exec();
}

bool DialogosJanela::Perguntar(const std::string& titulo, const std::string& texto, app::Icone icone,
                               bool padraoNao) {
    QMessageBox caixa(IconeQt(icone), QString::fromStdString(titulo), Texto(texto),
                      QMessageBox::Yes | QMessageBox::No);
    // The operator reads Portuguese: the buttons say so too.
    caixa.button(QMessageBox::Yes)->setText(QString::fromUtf8("&Sim"));
    caixa.button(QMessageBox::No)->setText(QString::fromUtf8("&Não"));
    // padraoNao only picks what Enter answers. Escape and closing the box always answer No, and
    // exec() then returns something other than Yes, so Perguntar yields false.
    caixa.setDefaultButton(padraoNao ? QMessageBox::No : QMessageBox::Yes);
    caixa.setEscapeButton(QMessageBox::No);
    RegistrarAoAbrir(caixa);
    return caixa.exec() == QMessageBox::Yes;
}

std::string DialogosJanela::PerguntarTexto(const std::string& titulo, const std::string& pergunta,
                                           const std::string& textoInicial) {
    return Prompt(titulo, pergunta, textoInicial, false);
}

std::string DialogosJanela::PerguntarSenha(const std::string& titulo, const std::string& pergunta,
                                           const std::string& textoInicial) {
    return Prompt(titulo, pergunta, textoInicial, true);
}

std::string DialogosJanela::Prompt(const std::string& titulo, const std::string& pergunta,
                                   const std::string& textoInicial, bool senha) {
    QInputDialog caixa;
    // A password's field shows dots, never its text.
    if (senha) caixa.setTextEchoMode(QLineEdit::Password);
    caixa.setWindowTitle(QString::fromStdString(titulo));
    caixa.setLabelText(Texto(pergunta));
    caixa.setTextValue(QString::fromStdString(textoInicial));
    caixa.setOkButtonText(QString::fromUtf8("OK"));
    caixa.setCancelButtonText(QString::fromUtf8("Cancelar"));
    RegistrarAoAbrir(caixa);
    // Cancel or closing the prompt returns textoInicial unchanged, not an empty string, so the
    // caller sees the same result as accepting the pre-filled text untouched.
    return caixa.exec() == QDialog::Accepted ? caixa.textValue().toStdString() : textoInicial;
}

}  // namespace janela
