// VELTRAX Integrador: keeps the broker's data in the VELTRAX cloud up to date.
#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/Dialogos.h"
#include "app/TFPrincipal.h"
#include "platform/SinalEncerramento.h"
#include "sync/CicloSincronizacao.h"

int main(int argc, char** argv) {
    platform::bloquearSinaisEncerramento();
    QCoreApplication aplicacao(argc, argv);
    QCoreApplication::setApplicationName("VELTRAX Integrador");
    app::DialogosConsole dialogos;
    app::TFPrincipal principal(app::AmbienteDoProcesso(dialogos));
    // Heard from here on, also during the automatic run inside start-up.
    platform::OuvinteEncerramento ouvinte([&principal] { principal.SolicitarEncerramento(); });
    try {
        principal.FormCreate(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        // The remaining start-up steps are skipped; the program stays open.
        std::fprintf(stderr, "Erro na inicialização: %s\n", e.what());
    }
    // The cycle: the button and the two timers (idle until the first press).
    sincronizacao::CicloSincronizacao ciclo(principal);
    aplicacao.exec();
    return 0;
}
