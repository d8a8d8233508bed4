#pragma once
// The initial load: the whole content of both host databases sent to the
// cloud once. The host's stored procedures queue every row; the ordinary
// synchronisation run exports and transmits the entries. Before that the
// queue folder is cleared, the broker and user documents are sent and the
// cloud is given time to prepare. The program ends when a load has run.
//
// Window thread only (the load's run too, not the worker).
#include <string>

namespace app {
class TFPrincipal;
}

namespace cargainicial {

inline constexpr const char* kPerguntaConfirmacao =
    "Confirma o envio de toda a base de dados para o VELTRAX?\r\n\r\nAtenção: este procedimento poderá demorar "
    "várias horas, dependendo\r\ndo volume de dados do seu banco (principalmente anexos).";
inline constexpr const char* kMensagemDocumentosEmEspera =
    "Há arquivos na pasta da fila de transmissão que ainda não foram enviados ao VELTRAX,\r\ne a carga inicial "
    "não os apaga. Verifique a conexão com a internet e\r\ninicie a carga inicial de novo; ela envia esses arquivos "
    "antes de começar.\r\nSe a pasta guardar algo que não seja da fila (uma pasta, um arquivo\r\noculto), "
    "retire-o.\r\n\r\nDIRETÓRIO:    ";
inline constexpr const char* kMensagemCorretora =
    "Não foi possível iniciar a remessa dos arquivos devido a \r\nerros na geração/envio do arquivo com os dados "
    "da corretora.";
inline constexpr const char* kStatusEspera = "Criando estrutura na nuvem para receber a carga inicial. Aguarde...";
inline constexpr const char* kStatusDados = "Preparando envio total do banco de DADOS. Aguarde...";
inline constexpr const char* kStatusAnexos = "Preparando envio total do banco de ANEXOS. Aguarde...";
inline constexpr const char* kErroPCI01 = "Ocorreu um erro ao preparar a carga inicial do banco de DADOS (PCI01).\r\nERRO:    ";
inline constexpr const char* kErroPCI02 = "Ocorreu um erro ao preparar a carga inicial do banco de DADOS (PCI02)\r\nERRO:    ";
inline constexpr const char* kErroPCI03 = "Ocorreu um erro ao preparar a carga inicial do banco de ANEXOS (PCI03)\r\nERRO:    ";
inline constexpr const char* kErroPCI04 = "Ocorreu um erro ao preparar a carga inicial do banco de ANEXOS (PCI04)\r\nERRO:    ";
inline constexpr const char* kMensagemSucesso =
    "A carga inicial para utilização do VELTRAX foi finalizada com sucesso.\r\n\r\nAs próximas sincronizações "
    "devem ocorrer de forma automática.";
// Also the reminder shown when the window opens.
inline constexpr const char* kMensagemPendente =
    "A carga inicial ainda não foi finalizada.\r\n\r\nVocê pode iniciar uma nova sincronização manualmente para "
    "finalizar a carga inicial ou aguardar que o TALU realize o processo de forma automática.";
inline constexpr const char* kLogSemInicializacao =
    "Carga inicial não executada: a inicialização do Integrador não foi concluída.";

// The waiting phase in which the cloud prepares for the load.
inline constexpr int kEsperaPadraoSegundos = 150;
inline constexpr const char* kVariavelEspera = "VELTRAX_CARGA_INICIAL_ESPERA";
// The length of the waiting phase for the value of kVariavelEspera: a whole
// number of seconds, 0 or more, written in decimal digits only; no value, or
// any other text (a sign, blanks, a fraction, more than the int range),
// gives kEsperaPadraoSegundos.
int DuracaoEsperaSegundos(const char* valor);

struct OpcoesCarga {
    // Every message of the load also goes to the run log (the command-line
    // load, where nobody sees a box).
    bool mensagensNoLog = false;
};

// The initial-load button: outside automatic mode, and unless a load is
// already under way, asks for confirmation and on Yes runs the load.
void btnEnviarTudoClick(app::TFPrincipal& principal);

// The load itself, without the question. A synchronisation the worker is
// running is asked to stop first and the load begins once it has ended; no
// worker run starts while the load is under way. Returns only when the load
// was refused before its run (start-up incomplete, documents waiting in the
// queue folder that the transmitter did not deliver, broker document not
// sent, a stored procedure failed) after saying why;
// otherwise it runs the synchronisation on this thread, tells whether the
// load is complete, and ends the program with exit code 0. Errors of the
// steps before the run reach the caller; errors of the run and after it are
// reported (unhandled-error report) and the program ends all the same. Once
// the end of the process has been asked for (SIGTERM), no step before the
// stored procedures starts (the program ends) and messages go to the run log
// instead of a box.
void ExecutarCargaInicial(app::TFPrincipal& principal, const OpcoesCarga& opcoes = {});

}  // namespace cargainicial
