#pragma once
// Fetching the transmitter when it is missing from the working folder.
namespace app {
class TFPrincipal;
}

namespace atualizacao {

inline constexpr const char* kLogSendQueueRemovido = "sendQueue removido, será baixado de novo: ";
inline constexpr const char* kLogBaixarSendQueue = "Problema ao baixar sendQueue.exe. Erro: ";
inline constexpr const char* kEtapaBaixarSendQueue = "download do transmissor";
inline constexpr const char* kMensagemBaixarSendQueue =
    "Não foi posível baixar ou salvar o programa \"sendQueue.exe\",\r\n"
    "responsável pela transmissão dos arquivos ao banco de dados\r\n"
    "do VELTRAX. Sem este programa o Integrador não poderá\r\n"
    "ser executado e será finalizado.\r\n"
    "\r\n"
    "Entre em contato com a Lumetra para solucionar o problema.";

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
