#pragma once
// The program's handler of unhandled errors: an exception that escapes an
// event handler of the window thread (a start-up step, a button, a timer, a
// window event) or a synchronisation run on the worker is given to
// TratarErroNaoTratado, which writes the technical report
// (TExceptionDialog.h) and returns, so the program goes on. A
// std::terminate (an exception that escaped a thread, a noexcept broken)
// writes the report before the process ends.
//
// Thread safety: InstalarTratadorErros and RemoverTratadorErros on the main
// thread while no other thread runs; TratarErroNaoTratado from any thread
// (each report is composed on the thread that calls it).
#include <exception>
#include <string>

#include "errorreport/TExceptionDialog.h"

namespace relatorioerro {

// Keeps what the report needs and installs the std::terminate handler (the
// report of the exception in flight, if any, else of class
// "std::terminate", then abort). Called once at program start, before the
// application object and the window exist. A program folder without the
// trailing '/' gets one. `relogio` replaces the system clock (tests).
void InstalarTratadorErros(DadosPrograma programa, Relogio relogio = {});

// Writes the report for `erro` (best captured with std::current_exception in
// the handler that caught it, on the thread that threw it, so the throw
// address is known). Never throws and never ends the process: when the
// report cannot be composed or written, one line on standard error says so
// and the error is dropped. Before InstalarTratadorErros (or after
// RemoverTratadorErros) only that line is written. Returns the report's
// full path, "" when none was written.
std::string TratarErroNaoTratado(std::exception_ptr erro) noexcept;

// The error's message for the operator: what() of a std::exception,
// "erro desconhecido." for anything else.
std::string MensagemDoErro(const std::exception_ptr& erro);

// The line that points the operator to a report: "Relatório de erro: " and
// the path TratarErroNaoTratado gave ("não gravado" when it gave none).
std::string LinhaRelatorio(const std::string& caminho);

// Forgets the settings; called at program end.
void RemoverTratadorErros();

}  // namespace relatorioerro
