#pragma once
// The application object of the window thread, with every event handler
// guarded: an exception that escapes the handling of an event (a button, a
// timer, a queued call, a window event) is reported by TratarErroNaoTratado
// and the event loop goes on with the next event; nothing reaches Qt's own
// event loop. `Base` is QCoreApplication, or QApplication where windows are
// shown.
#include <exception>

#include "errorreport/TratadorErros.h"

namespace relatorioerro {

template <class Base>
class AplicacaoProtegida : public Base {
public:
    AplicacaoProtegida(int& argc, char** argv) : Base(argc, argv) {}

    bool notify(QObject* receptor, QEvent* evento) override {
        try {
            return Base::notify(receptor, evento);
        } catch (...) {
            TratarErroNaoTratado(std::current_exception());
            return false;
        }
    }
};

}  // namespace relatorioerro
