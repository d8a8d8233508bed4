#pragma once
// What every start does first with what an update left behind, once no
// updater runs any more (while one runs, everything is left to it: the old
// program is its way back):
//
// - the updater's record (AndamentoAtualizacao.h) says the new version
//   passed its test and this program is that version: "Atualizado para X";
// - it says the update was undone (a failed test, a failed rename): one line
//   with the version and why; the running version stays;
// - it says the tests were under way (the updater or the machine was
//   stopped): the program file is still the old program; a test left
//   running is ended, the version is recorded as discarded for a day, and
//   one line says "Atualização X interrompida antes do teste; versão Y
//   mantida";
// - it says the new version passed but this program is not it (stopped
//   before the rename): the update is dropped, to be fetched again.
//
// In every case the downloaded file, ".old", the updater and the record go
// (a downloaded "VELTRAX_IntegradorV..." no record names too: the updater
// was stopped before it wrote one). A ".old" the new version left that
// cannot go yet (Windows: a copy of the old program still runs from it)
// keeps the record, without a second line, until a start can remove it.
// Without a record (an updater that kept none), a ".old" that is another
// file than this program means an untested program may be running: when
// ".old" is a program of this machine that answers "--versao", it is put
// back under the program's name, this version is recorded as discarded, one
// line says so, and the start goes on as that program (it replaces this
// process). No line says "Atualizado para" without the record.
namespace app {
class TFPrincipal;
}

namespace atualizacao {

void ConcluirAtualizacao(app::TFPrincipal& principal);

}  // namespace atualizacao
