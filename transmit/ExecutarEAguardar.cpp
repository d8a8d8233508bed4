#include "transmit/ExecutarEAguardar.h"

#include <QCoreApplication>
#include <QThread>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/ExecutarPrograma.h"

namespace transmissao {

namespace {

std::vector<std::string> separarParametros(const std::string& parametros) {
    std::vector<std::string> argumentos;
    std::istringstream texto(parametros);
    for (std::string a; texto >> a;) argumentos.push_back(a);
    return argumentos;
}

bool naThreadDoLacoDeEventos() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

bool ExecutarEAguardar(const std::string& programa, const std::string& parametros, const std::string& /*verbo*/,
                       int /*mostrar*/, const std::string& diretorio, const std::function<bool()>& interromper) {
    auto id = platform::iniciarPrograma(programa, separarParametros(parametros), diretorio);
    if (!id) return false;
    const bool processarEventos = naThreadDoLacoDeEventos();
    std::optional<std::chrono::steady_clock::time_point> pedidoFim;
    platform::aguardarFimPrograma(*id, [&] {
        if (processarEventos) QCoreApplication::processEvents();
        if (!interromper) return;
        if (!pedidoFim) {
            if (!interromper()) return;
            pedidoFim = std::chrono::steady_clock::now();
            platform::encerrarPrograma(*id, false);
        } else if (std::chrono::steady_clock::now() - *pedidoFim >= kPrazoForcarFim) {
            platform::encerrarPrograma(*id, true);
        }
    });
    return true;
}

}  // namespace transmissao
