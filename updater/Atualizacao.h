#pragma once
// The update: waits for the old integrator to end and puts the downloaded
// program file in its place, keeping the old one as ".old" until the swap
// has succeeded.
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
// integrator's process id. Every message goes to `avisos` and to the log of
// the program file's folder. `aoEsperar` is called while waiting for the old
// process. Returns 0 when the new version is in place, 1 otherwise.
int Atualizar(const std::vector<std::string>& argumentos, Avisos& avisos,
              const std::function<void()>& aoEsperar = {});

}  // namespace atualizador
