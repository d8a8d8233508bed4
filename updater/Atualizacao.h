#pragma once
// The update: waits for the old integrator to end and puts the downloaded
// program file in its place, so that at every instant (the updater killed,
// a power cut) the program file's name holds the old or the new program,
// whole: the new file is synchronised, the old program gets a second name
// ".old" (a hard link), one rename puts the new file under the program's
// name and the folder is synchronised. The new program then has to pass a
// start-up test ("--estado" without a display, at most 60 seconds, ending
// with an exit code that command has); if it does not, the same single
// rename puts the old program back and the version is recorded as
// discarded for a day. ".old" goes only once the test has passed.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

inline constexpr const char* kNomeProgramaPadrao = "VELTRAX_Integrador";
inline constexpr const char* kNomeAtualizadorPadrao = "VELTRAX_Atualizador";
inline constexpr std::chrono::seconds kTempoTesteInicio{60};
// The exit codes the integrator's "--estado" ends with.
inline constexpr int kCodigosEstado[] = {0, 1, 2, 3, 130};
inline constexpr const char* kSufixoAntigo = ".old";
inline constexpr int kEsperaPorTentativaMs = 2000;
inline constexpr int kTentativas = 30;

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
// "VELTRAX_IntegradorV" in the downloaded file's name). Every message goes
// to `avisos` and to the log of the program file's folder; a replacement
// that took place leaves one log line with both programs' sizes and
// checksums. `aoEsperar` is called while waiting for the old process.
// Returns 0 when the new version is in place, 1 otherwise (the updater's
// own file beside the program is then removed).
int Atualizar(const std::vector<std::string>& argumentos, Avisos& avisos,
              const std::function<void()>& aoEsperar = {});

// The file operations of the update, once the integrator has ended; 0 when
// the new version is in place. `avisar` receives every message; `limite`
// bounds the start-up test.
int Substituir(const std::filesystem::path& arquivoPrograma, const std::filesystem::path& arquivoNovo,
               const std::string& versao, const std::function<void(const std::string&)>& avisar,
               std::chrono::milliseconds limite = kTempoTesteInicio);

}  // namespace atualizador
