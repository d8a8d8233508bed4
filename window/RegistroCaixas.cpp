/*
 * Implements the test seam. When the variable names a file, RegistrarAoAbrir queues a call on the
 * box that runs once exec()'s event loop starts; that call appends the box's line to the file and
 * then closes the box. Linha builds the line, and Fechar picks the button to press.
 */
#include "window/RegistroCaixas.h"

#include <QAbstractButton>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace janela {
namespace {

QString NomeIcone(QMessageBox::Icon icone) {
    switch (icone) {
        case QMessageBox::Critical: return "Erro";
        case QMessageBox::Warning: return "Atencao";
        case QMessageBox::Information: return "Informacao";
        case QMessageBox::Question: return "Pergunta";
        default: return "Nenhum";
    }
}

QString Linha(QDialog& caixa) {
    QString icone = "Nenhum", texto;
    if (auto* m = qobject_cast<QMessageBox*>(&caixa)) {
        icone = NomeIcone(m->icon());
        texto = m->text();
    } else if (auto* e = qobject_cast<QInputDialog*>(&caixa)) {
        icone = "Pergunta";
        texto = e->labelText();
    }
    // Breaks become the two characters "\n", so each box stays on one line of the file.
    texto.replace('\n', "\\n");
    return caixa.windowTitle() + '\t' + icone + '\t' + texto + '\n';
}

void Fechar(QDialog& caixa) {
    if (auto* m = qobject_cast<QMessageBox*>(&caixa)) {
        QAbstractButton* botao = m->defaultButton();
        if (!botao) botao = m->escapeButton();
        // The button tried is the default, then the escape button, then the first button. Clicking
        // it ends exec() with that button's result. A box with no buttons, and every QInputDialog,
        // is rejected instead, which for a prompt means Cancel.
        if (!botao && !m->buttons().isEmpty()) botao = m->buttons().front();
        if (botao) {
            botao->click();
            return;
        }
    }
    caixa.reject();
}

}  // namespace

void RegistrarAoAbrir(QDialog& caixa) {
    const QString arquivo = qEnvironmentVariable(kVariavelRegistroCaixas);
    if (arquivo.isEmpty()) return;
    // The call is queued with caixa as its context, so it is dropped if the box is destroyed
    // first. If the file cannot be opened, the line is lost but the box is still closed.
    QTimer::singleShot(0, &caixa, [&caixa, arquivo] {
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(Linha(caixa).toUtf8());
        f.close();
        Fechar(caixa);
    });
}

}  // namespace janela
