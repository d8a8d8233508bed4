#pragma once
// The program's handler of unhandled errors: an exception that escapes an
// event handler of the window thread (a start-up step, a button, a timer, a
// window event) is given to TratarErroNaoTratado, which writes the technical
// report (TExceptionDialog.h) and returns, so the program goes on.
//
// Thread safety: main (window) thread only, for all three functions; the
// handler's settings are plain globals.
#include <exception>

#include "errorreport/TExceptionDialog.h"

namespace relatorioerro {

// Keeps what the report needs. Called once at program start, before the
// application object and the window exist. A program folder without the
// trailing '/' gets one. `relogio` replaces the system clock (tests).
void InstalarTratadorErros(DadosPrograma programa, Relogio relogio = {});

// Writes the report for `erro` (best captured with std::current_exception in
// the handler that caught it, on the thread that threw it, so the throw
// address is known). Never throws and never ends the process: when the
// report cannot be composed or written, one line on standard error says so
// and the error is dropped. Before InstalarTratadorErros (or after
// RemoverTratadorErros) only that line is written.
void TratarErroNaoTratado(std::exception_ptr erro) noexcept;

// Forgets the settings; called at program end.
void RemoverTratadorErros();

}  // namespace relatorioerro
