#include "sync/CicloSincronizacao.h"

#include <QCoreApplication>
#include <exception>

#include "app/ThreadJanela.h"
#include "errorreport/TratadorErros.h"
#include "sync/ExecutarSincronizacao.h"

namespace sincronizacao {

CicloSincronizacao::CicloSincronizacao(app::TFPrincipal& principal, Intervalos intervalos) : p_(principal) {
    TSincronizar.setInterval(intervalos.sincronizarMs);
    TAguardando.setInterval(intervalos.aguardandoMs);
    connect(&TSincronizar, &QTimer::timeout, this, [this] { JSBSincronizarClick(); });
    connect(&TAguardando, &QTimer::timeout, this, [this] {
        p_.MudarTela([](app::TelaPrincipal& t) { t.LStatus = "Aguardando..."; });
        TAguardando.stop();
    });
    p_.temporizadores = this;
}

CicloSincronizacao::~CicloSincronizacao() {
    Desligar();
    // A worker still running needs this thread for its finish: keep
    // processing events until its thread has ended.
    p_.PararSolicitado = true;
    while (ultimaThread_ && !ultimaThread_->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    p_.temporizadores = nullptr;
}

// Switching a timer on that is already on does not restart its count.
void CicloSincronizacao::Ligar() {
    if (!TSincronizar.isActive()) TSincronizar.start();
    if (!TAguardando.isActive()) TAguardando.start();
}

void CicloSincronizacao::Desligar() {
    TAguardando.stop();
    TSincronizar.stop();
}

// Start-up did not complete: no run can start, and the operator is told so
// (the periodic timer stays off).
void CicloSincronizacao::recusarSemInicializacao() {
    p_.GravarLog(kLogSemInicializacao);
    p_.MudarTela([](app::TelaPrincipal& t) { t.LStatus = kLogSemInicializacao; });
    if (!p_.SemJanela()) p_.dialogos().Mensagem("Erro", kLogSemInicializacao, app::Icone::Erro);
}

void CicloSincronizacao::JSBSincronizarClick() {
    TSincronizar.stop();
    if (p_.tela.JSBSincronizar.caption == "Sincronizar" && !p_.InicializacaoConcluida) {
        recusarSemInicializacao();
        return;
    }
    if (p_.tela.JSBSincronizar.caption == "Sincronizar") {
        // An initial load runs on this thread and uses the connections and
        // the queue folder: no worker run beside it.
        if (!trabalhador_ && !p_.CargaInicialEmAndamento) {
            trabalhador_ = QThread::create([this] { JTEnviarExecute(); });
            ultimaThread_ = trabalhador_;
            connect(trabalhador_, &QThread::finished, trabalhador_, &QObject::deleteLater);
            JTEnviarBegin();
            trabalhador_->start();
        }
    } else {
        p_.MudarTela([](app::TelaPrincipal& t) { t.JSBSincronizar.habilitado = false; });
        // The worker frees its temporary objects at its next safe point.
        if (p_.objetosTemporarios) p_.objetosTemporarios->SolicitarLiberacao();
        p_.PararSolicitado = true;
        QCoreApplication::processEvents();
    }
    TSincronizar.start();
}

void CicloSincronizacao::JTEnviarBegin() {
    p_.EnvioFinalizado = false;
    // Cleared when the run is asked for, not when it starts: a stop that
    // arrives in between belongs to this run.
    p_.PararSolicitado = false;
}

void CicloSincronizacao::JTEnviarExecute() {
    bool falhou = false;
    try {
        falhou = ExecutarSincronizacao(p_) == ResultadoSincronizacao::Falhou;
    } catch (const std::exception& e) {
        // Before the run began (the overlap guard could not read its row).
        falhou = true;
        relatorioerro::TratarErroNaoTratado(std::current_exception());
        p_.dialogos().Mensagem("Erro", e.what(), app::Icone::Erro);
    } catch (...) {
        falhou = true;
        relatorioerro::TratarErroNaoTratado(std::current_exception());
    }
    app::NaJanelaEAguardar([this, falhou] { JTEnviarFinish(falhou); });
}

void CicloSincronizacao::JTEnviarFinish(bool falhou) {
    p_.MudarTela([parado = p_.PararSolicitado.load(), falhou](app::TelaPrincipal& t) {
        t.LStatus = falhou ? kStatusFalha : parado ? "Processo interrompido." : "Processo concluído.";
        t.JSBSincronizar.habilitado = true;
    });
    p_.EnvioFinalizado = true;
    // The worker's body is over: a new start request may create the next one
    // (the thread object ends and is released on its own).
    trabalhador_ = nullptr;
    // A stop request (a signal, the end of the session) found the run under
    // way, and its attempt to close the window was refused: the run has
    // stopped now, so the program ends.
    if (p_.EncerramentoSolicitado()) {
        QCoreApplication::quit();
        return;
    }
    // This run may have sent the last entries of an initial load.
    if (p_.tela.LCargaInicial != "OK" && !p_.ModoAutomatico && p_.verificarCargaInicial) {
        try {
            p_.verificarCargaInicial();
        } catch (...) {
            relatorioerro::TratarErroNaoTratado(std::current_exception());
        }
    }
    if (p_.SincronizarNovamente) JSBSincronizarClick();
}

}  // namespace sincronizacao
