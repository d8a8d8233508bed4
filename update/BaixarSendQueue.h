#pragma once
// Fetching the transmitter when it is missing from the working folder.
#include <string>

namespace app {
class TFPrincipal;
}

namespace atualizacao {

// The run-log entries and the operator's message; they name the
// transmitter's file as this system has it ("sendQueue.exe" on Windows).
std::string LogSendQueueRemovido();
std::string LogBaixarSendQueue();
inline constexpr const char* kEtapaBaixarSendQueue = "download do transmissor";
std::string MensagemBaixarSendQueue();

// Downloads the transmitter into PastasTrabalho::CaminhoSendQueue. Without a
// connection it does nothing. When the download or the write fails, or the
// file is not one the system runs (empty, an error page: it is removed), it
// logs the reason, tells the operator (not in automatic mode) and ends the
// program: the integrator cannot deliver anything without it. A request to
// end the process during the download ends it without a message.
void BaixarSendQueue(app::TFPrincipal& principal);

// Every start: a transmitter on disk that the system would not run is
// removed (one run-log line); a missing one is downloaded (BaixarSendQueue).
void PrepararSendQueue(app::TFPrincipal& principal);

}  // namespace atualizacao
