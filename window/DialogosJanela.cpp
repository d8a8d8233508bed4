#include "window/DialogosJanela.h"

#include <QInputDialog>
#include <QMessageBox>

namespace janela {
namespace {

QMessageBox::Icon IconeQt(app::Icone icone) {
    switch (icone) {
        case app::Icone::Erro: return QMessageBox::Critical;
        case app::Icone::Atencao: return QMessageBox::Warning;
        case app::Icone::Informacao: return QMessageBox::Information;
        case app::Icone::Pergunta: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Texts carry CR LF line ends; the box breaks lines at LF.
QString Texto(const std::string& texto) { return QString::fromStdString(texto).remove(QChar('\r')); }

}  // namespace

void DialogosJanela::Mensagem(const std::string& titulo, const std::string& texto, app::Icone icone) {
    QMessageBox caixa(IconeQt(icone), QString::fromStdString(titulo), Texto(texto), QMessageBox::Ok);
    caixa.exec();
}

bool DialogosJanela::Perguntar(const std::string& titulo, const std::string& texto, app::Icone icone,
                               bool padraoNao) {
    QMessageBox caixa(IconeQt(icone), QString::fromStdString(titulo), Texto(texto),
                      QMessageBox::Yes | QMessageBox::No);
    caixa.setDefaultButton(padraoNao ? QMessageBox::No : QMessageBox::Yes);
    caixa.setEscapeButton(QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
}

std::string DialogosJanela::PerguntarTexto(const std::string& titulo, const std::string& pergunta,
                                           const std::string& textoInicial) {
    bool ok = false;
    QString texto = QInputDialog::getText(nullptr, QString::fromStdString(titulo), Texto(pergunta), QLineEdit::Normal,
                                          QString::fromStdString(textoInicial), &ok);
    return ok ? texto.toStdString() : textoInicial;
}

}  // namespace janela
