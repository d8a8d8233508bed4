// VELTRAX_Atualizador "<program file>" "<downloaded file>" "<integrator process id>"
//
// Started by the integrator when it has downloaded a new version of itself:
// waits for the integrator to end, puts the new file in place of the program
// file and ends. With a display it shows its window and its messages in
// boxes; without one the messages go to standard error (the integrator
// starts it with /dev/null there: it holds none of the integrator's
// streams). Every message is also a line of
// Veltrax/logs/VELTRAX_Atualizador.log in the program's folder.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Processo.h"
#include "platform/Segredos.h"
#include "platform/SinalEncerramento.h"
#include "platform/Tela.h"
#include "updater/Atualizacao.h"
#include "window/JanelaAtualizando.h"
#include "window/RegistroCaixas.h"

namespace {

class AvisosEmCaixas : public atualizador::Avisos {
public:
    explicit AvisosEmCaixas(QWidget* janela) : janela_(janela) {}
    void Mostrar(const std::string& texto) override {
        QMessageBox caixa(QMessageBox::Critical, QString::fromUtf8("Erro"),
                          QString::fromStdString(platform::OcultarSenhasUrl(texto)), QMessageBox::Ok, janela_);
        // Tests on a desktop nobody sees (wine's) have the box recorded and closed.
        janela::RegistrarAoAbrir(caixa);
        caixa.exec();
    }

private:
    QWidget* janela_;
};

class AvisosNoTerminal : public atualizador::Avisos {
public:
    void Mostrar(const std::string& texto) override {
        std::string linhas;
        for (char c : platform::OcultarSenhasUrl(texto))
            if (c != '\r') linhas += c;
        std::fprintf(stderr, "%s\n", linhas.c_str());
        std::fflush(stderr);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Standard error may be a pipe whose reader has gone (the integrator
    // starts it on /dev/null, a person may not): a closed pipe must not end
    // the update halfway (the message is in the log all the same).
    platform::ignorarSaidaFechada();
    platform::prepararConsole();
    // The program files it is given are paths in UTF-8, as the program keeps
    // them (on Windows argv is in the ANSI code page).
    const std::vector<std::string> argumentos = platform::argumentosDoPrograma(argc, argv);
    if (!platform::telaDisponivel()) {
        AvisosNoTerminal avisos;
        return atualizador::Atualizar(argumentos, avisos);
    }
    QApplication aplicacao(argc, argv);
    // The integrator's update notice, saying what this program does.
    janela::JanelaAtualizando janela(QString::fromUtf8("Atualizando o integrador do VELTRAX... aguarde"));
    janela.setWindowTitle(QString::fromUtf8("Atualização"));
    janela.show();
    QApplication::processEvents();
    AvisosEmCaixas avisos(&janela);
    return atualizador::Atualizar(argumentos, avisos, [] { QApplication::processEvents(); });
}
