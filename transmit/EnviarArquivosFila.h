#pragma once
// The transmission loop: runs the external transmitter over the queue folder
// until the folder is empty, at most ten times per call.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "platform/ExecutarPrograma.h"
#include "transmit/LimiteTransmissor.h"

namespace transmissao {

// What the loop needs of the program. All members must be set.
struct ContextoTransmissao {
    std::string PastaVeltrax;      // working folder, with trailing '/': the transmitter's working directory
    std::string PastaFila;         // queue folder, with trailing '/'
    std::string CaminhoSendQueue;  // the transmitter program
    // Whether documents go to the test environment (test mode and its JSON
    // switch both checked); read once per call, before the first run.
    std::function<bool()> ambienteTeste;
    std::function<void(const std::string&)> definirStatus;  // the status line
    // Lets the window process its pending events once (a no-op where there
    // is no window or the caller is not on its thread).
    std::function<void()> processarEventos;
    std::function<void(const std::string&)> gravarLog;  // one line of the run log
    // When set and true, the process is ending: a running transmitter is
    // ended (see ExecutarEAguardar) and no further run is started.
    std::function<bool()> encerrarTransmissor;
    // How long one transmitter run may take.
    std::chrono::milliseconds limite = kLimitePadrao;
    // When set: the run's flag that a transmitter overran its limit. Once it
    // is true no transmitter is started again until the run resets it.
    std::atomic<bool>* transmissorEsgotado = nullptr;
};

inline constexpr int kLimiteExecucoesTransmissor = 10;
inline constexpr const char* kStatusEnviando = "Enviando arquivos... aguarde";
inline constexpr const char* kParametrosProducao = "q.js -prod";
inline constexpr const char* kParametrosTeste = "q.js -dev";
inline constexpr const char* kLogLimiteExcedido = "Problema: ciclos limite para enviar arquivos JSON excedido";
inline constexpr const char* kLogTransmissorEncerrado =
    "Envio interrompido: o Integrador está sendo encerrado. Os arquivos não enviados ficam na pasta da fila "
    "para a próxima sincronização.";

// A transmitter run that overran its time limit; `%1` is the limit.
inline constexpr const char* kLogLimiteTransmissor =
    "Envio interrompido: o transmissor não terminou em %1 e foi encerrado. Os arquivos não enviados ficam na "
    "pasta da fila para a próxima sincronização.";
inline constexpr const char* kLogTransmissorSaida = "Transmissor terminou com código de saída ";
inline constexpr const char* kLogTransmissorSinal = "Transmissor terminou pelo sinal ";
inline constexpr const char* kLogTransmissorErro = " Última linha de erro: ";

// The run-log line of a transmitter run that ended with a non-zero status or
// by a signal (not one ended by us); empty when it ended well.
std::string LinhaFimTransmissor(const platform::FimPrograma& fim, const std::string& ultimaLinhaErro);

// Sets the status line, lets the window process its events once, then runs
// the transmitter (CaminhoSendQueue in PastaVeltrax, "q.js -prod", or
// "q.js -dev" in the test environment) while PastaFila is not empty.
//
// True when the queue folder was found empty before the tenth run (at once
// when it was empty at the call: no run at all). After the tenth run the
// folder is not looked at again: the result is false and kLogLimiteExcedido
// is written to the run log, even if that run emptied it. A transmitter that
// cannot be started counts as a run, so a missing one gives ten quick
// failures, the log line and false. The transmitter's exit code and output
// decide nothing: only the folder's state counts. Throws nothing of its own.
//
// When the process is ending (encerrarTransmissor), the running transmitter
// is ended, kLogTransmissorEncerrado is written and the result is false.
//
// A transmitter still running after `limite` is ended the same way,
// kLogLimiteTransmissor is written, `transmissorEsgotado` is set and the
// result is false; with that flag already set nothing is started and the
// result is false at once (unless the folder is empty). A run that ends with
// a non-zero status or by a signal leaves LinhaFimTransmissor in the log.
//
// Runs on the caller's thread and blocks it while the transmitter runs (see
// ExecutarEAguardar for the event loop's thread).
bool EnviarArquivosFila(const ContextoTransmissao& contexto);

}  // namespace transmissao
