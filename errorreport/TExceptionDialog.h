#pragma once
// The technical report of an error that escaped an event handler of the
// window thread: ten lines of text in the program folder's "logs/" folder,
// under "log-erro-dd-mm-yyyy_HH-nn-ss.log" (local time of the write). An
// object is made for one error, collects the lines, writes them and goes;
// nothing is ever shown on screen.
//
// The lines, each ended by CR LF, in UTF-8:
//   ------------------------------------------------------------------------------
//   Um log de erro com informações técnicas foi gerado em <date> <time>.
//   Por favor, envie este log para a Lumetra para que possamos ver o que pode ter gerado este problema.
//    Aplicação: <application title>
//    Arquivo: <full path of the executable>
//   ------------------------------------------------------------------------------
//   Exception class: <C++ type of the thrown object, demangled>
//   Exception message: <what(), ending in a full stop>   (empty when not a std::exception)
//   Exception address: <throw address, upper-case hex, as wide as a pointer>
//   ------------------------------------------------------------------------------
// <date> is the system locale's short date, <time> its long time form, of the
// moment the report is composed.
//
// Thread safety: one object per thread.
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace relatorioerro {

// What the report says about the program.
struct DadosPrograma {
    std::string pastaPrograma;    // folder of the executable, with trailing '/'
    std::string tituloAplicacao;  // the application's title
    std::string executavel;       // full path of the executable
};

using Relogio = std::function<std::chrono::system_clock::time_point()>;

// The error as the report shows it.
struct DescricaoErro {
    std::string classe;                   // demangled type name of the thrown object
    std::optional<std::string> mensagem;  // what(), for a std::exception only
    const void* endereco = nullptr;       // where it was thrown, when known
};

// Describes `erro` (a null one has an empty class). The address is known for
// errors thrown on this thread (see EnderecoLancamento.h). Throws only
// std::bad_alloc.
DescricaoErro DescreverErro(const std::exception_ptr& erro);

class TExceptionDialog {
public:
    // `relogio` gives the current time (system_clock::now when empty).
    TExceptionDialog(DadosPrograma programa, Relogio relogio = {});

    // Collects the report's lines for `erro`; the date and time are taken now.
    void MontarRelatorio(const DescricaoErro& erro);
    const std::vector<std::string>& Linhas() const { return linhas_; }
    // The lines, each followed by CR LF.
    std::string Texto() const;

    // Writes the text as a new file (replacing one of the same name) in the
    // program folder's "logs/", owner-only, after creating that folder (0700)
    // when missing. The file name's time is taken now. Returns 0 or the errno
    // value of the failure; `caminho` receives the file's full path.
    int GravarRelatorio(std::string& caminho) const;

    // "log-erro-dd-mm-yyyy_HH-nn-ss.log" for the local time of `quando`.
    static std::string NomeArquivo(std::chrono::system_clock::time_point quando);

private:
    DadosPrograma programa_;
    Relogio relogio_;
    std::vector<std::string> linhas_;
};

}  // namespace relatorioerro
