#pragma once
// The update: waits for the old integrator to end and puts the downloaded
// program file in its place, so that at every instant (the updater killed,
// a power cut) the program file's name holds the old program or a new one
// that passed its start-up test, whole.
//
// The start-up test comes first: the installed program and then the new
// file (still under its downloaded name, in the program folder) run
// "--estado" without a display, at most 60 seconds each; the new one must
// end on its own with a code no worse than the old one's (NovoNaoPior). A
// new program that fails is removed and recorded as discarded for a day.
// One that passes is synchronised, the old program gets a second name
// ".old" (a hard link), one rename puts the new file under the program's
// name, the folder is synchronised and ".old" goes. Every step is recorded
// beforehand in Veltrax/ (update/AndamentoAtualizacao.h) for the
// integrator's next start.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ExecutarComLimite.h"

namespace atualizador {

inline constexpr const char* kMensagemSemArquivoNovo =
    "Não foi possível completar a atualização do integrador do VELTRAX.\r\n"
    "Parâmetro 2 do atualizador não encontrado.\r\n"
    "Caso esta mensagem seja apresentada novamente, entre em contato com a Lumetra.";
inline constexpr const char* kMensagemArquivosAusentes =
    "Não foi possível completar a atualização do integrador do VELTRAX.\r\n"
    "Programas a serem renomeados não foram localizados.\r\n"
    "Caso esta mensagem seja apresentada novamente, entre em contato com a Lumetra.";

// The error message: fixed lines followed directly by the error's own text.
std::string MensagemErroAtualizacao(const std::string& erro);

// The program files' names before this system's suffix (".exe" on Windows,
// platform::nomePrograma).
inline constexpr const char* kBasePrograma = "VELTRAX_Integrador";
inline constexpr const char* kBaseAtualizador = "VELTRAX_Atualizador";
inline constexpr std::chrono::seconds kTempoTesteInicio{60};
// The exit codes of the integrator's "--estado" that the test weighs.
inline constexpr int kEstadoOk = 0;
inline constexpr int kEstadoFalhaBancos = 1;  // configuration, or a database that cannot be opened
inline constexpr int kEstadoBancosEmUso = 3;  // a database held by another process (the host)
// Tests shorten the start-up test's limit with this variable (whole seconds).
inline constexpr const char* kVariavelLimiteTeste = "VELTRAX_TESTE_LIMITE_ATUALIZADOR";
inline constexpr const char* kSufixoAntigo = ".old";
inline constexpr int kEsperaPorTentativaMs = 2000;
inline constexpr int kTentativas = 30;

// Whether the new program's "--estado" is no worse than the old one's: it
// ended on its own, with 0 or 3 where the old one gave 0 or 3, and with 0, 1
// or 3 where the old one gave 1 or did not end well itself.
bool NovoNaoPior(const platform::ResultadoExecucao& antigo, const platform::ResultadoExecucao& novo);

// Where the update's messages go.
class Avisos {
public:
    virtual ~Avisos() = default;
    virtual void Mostrar(const std::string& texto) = 0;
};

// Appends `texto` as one dated line (line breaks turned into blanks) to
// `pastaPrograma`/Veltrax/logs/VELTRAX_Atualizador.log, creating the folders.
// Failures are ignored: the message has been shown or printed already.
void GravarNoLog(const std::string& pastaPrograma, const std::string& texto);

// Runs the update for the command line `argumentos` (without the program
// name): 1 the integrator's program file, 2 the downloaded file, 3 the
// integrator's process id, 4 the new version (without it: what follows
// "VELTRAX_IntegradorV" in the downloaded file's name, up to the system's
// program suffix). Every message goes
// to `avisos` and to the log of the program file's folder; a replacement
// that took place leaves one log line with both programs' sizes and
// checksums. `aoEsperar` is called while waiting for the old process.
// Returns 0 when the new version is in place, 1 otherwise (the updater's
// own file beside the program is then removed).
int Atualizar(const std::vector<std::string>& argumentos, Avisos& avisos,
              const std::function<void()>& aoEsperar = {});

// The start-up test and the file operations of the update, once the
// integrator has ended; 0 when the new version is in place. `avisar`
// receives every message; `limite` bounds each run of the start-up test.
int Substituir(const std::filesystem::path& arquivoPrograma, const std::filesystem::path& arquivoNovo,
               const std::string& versao, const std::function<void(const std::string&)>& avisar,
               std::chrono::milliseconds limite = kTempoTesteInicio);

}  // namespace atualizador
