#pragma once
// The interactive cycle: the button that starts a run on a background
// worker or asks the running one to stop, the periodic timer that presses it
// every 15 minutes (once armed by a first press), and the timer that shows
// "Aguardando..." 15 seconds after a run.
//
// Lives on the window thread. The worker runs one synchronisation; its
// finish runs on the window thread while the worker waits.
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <string>

#include "app/TFPrincipal.h"

namespace sincronizacao {

// The status line after a run that an error ended.
inline constexpr const char* kStatusFalha = "Processo interrompido por um erro: veja o log de execução.";

struct Intervalos {
    int sincronizarMs = 900000;  // TSincronizar
    int aguardandoMs = 15000;    // TAguardando
};

class CicloSincronizacao : public QObject, public app::Temporizadores {
public:
    explicit CicloSincronizacao(app::TFPrincipal& principal, Intervalos intervalos = {});
    ~CicloSincronizacao() override;

    // The button: "Sincronizar" starts a worker run (ignored while one is
    // alive or an initial load is under way; refused with a message in the
    // run log, the status line and a box when start-up did not complete),
    // "Parar" requests the stop. Also pressed by the timer and by code.
    void JSBSincronizarClick();

    void Ligar() override;
    void Desligar() override;

    bool TrabalhadorVivo() const { return trabalhador_ != nullptr; }
    QTimer TSincronizar;
    QTimer TAguardando;

private:
    void recusarSemInicializacao();
    void JTEnviarBegin();
    void JTEnviarExecute();  // on the worker thread
    void JTEnviarFinish(bool falhou);  // on the window thread

    app::TFPrincipal& p_;
    QThread* trabalhador_ = nullptr;         // alive until its finish handler has run
    QPointer<QThread> ultimaThread_;         // until the thread object is released
};

}  // namespace sincronizacao
