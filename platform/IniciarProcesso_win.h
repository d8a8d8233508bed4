#pragma once
// Starting a program on Windows as this folder's starters do: in a job
// object that holds whatever it starts and ends it all when closed, in a
// console process group of its own, inheriting only the standard handles
// given (standard input NUL).
#include <string>
#include <string_view>
#include <vector>

#include "platform/Windows_win.h"

namespace platform::win {

// A program started by iniciarNoJob. While the object lives, its handle
// keeps its id from being reused and the id is recorded as the root of a
// console process group this program made (grupoIniciado).
struct ProcessoIniciado {
    DWORD id = 0;
    Alca processo;
    Alca job;

    ProcessoIniciado() = default;
    ~ProcessoIniciado();
    ProcessoIniciado(const ProcessoIniciado&) = delete;
    ProcessoIniciado& operator=(const ProcessoIniciado&) = delete;
};

// Whether `id` is the root of a console process group this program started
// (iniciarNoJob, CREATE_NEW_PROCESS_GROUP) and still holds. A Ctrl+Break
// may go to such a group only: sent to any other id, Windows delivers it to
// every process of the console, this one included.
bool grupoIniciado(DWORD id);

// Starts `programa` (relative: to this process's folder) with `argumentos`
// in `diretorio` (empty: this process's). `saida` and `erro` are its standard
// output and error (null: this process's own). `ambiente` ("NAME=value"
// each), when given, replaces this process's environment, with this
// process's SystemRoot, windir, TEMP and TMP added where it names none of
// them. Returns 0, or the errno of the failure (nothing then runs; ENOEXEC
// for a command script, see scriptDeComandos).
int iniciarNoJob(const std::string& programa, const std::vector<std::string>& argumentos,
                 const std::string& diretorio, HANDLE saida, HANDLE erro, const std::vector<std::string>* ambiente,
                 ProcessoIniciado& iniciado);

// Whether `caminho` names a command script: a name ending in ".bat" or
// ".cmd" in any letter case, trailing dots and blanks ignored as Windows
// ignores them. CreateProcessW runs such a file through cmd.exe, whose
// parsing of the command line is not a program's (its quoting cannot carry
// every argument intact), so the starters of this folder refuse it with
// ENOEXEC.
bool scriptDeComandos(std::wstring_view caminho);

// The only handles a started program inherits, whatever else this process
// has opened inheritable meanwhile (on other threads, or a pipe a caller
// made inheritable): a thread attribute list with
// PROC_THREAD_ATTRIBUTE_HANDLE_LIST for CreateProcessW's STARTUPINFOEXW,
// released with the object. Invalid and null handles are left out.
class HerancaRestrita {
public:
    explicit HerancaRestrita(std::vector<HANDLE> alcas);
    ~HerancaRestrita();
    HerancaRestrita(const HerancaRestrita&) = delete;
    HerancaRestrita& operator=(const HerancaRestrita&) = delete;

    // 0, or the errno of the list's construction.
    int erro() const { return erro_; }
    // Whether any handle is to be inherited (bInheritHandles).
    BOOL herdar() const { return alcas_.empty() ? FALSE : TRUE; }
    // The list for STARTUPINFOEXW::lpAttributeList (null when nothing is inherited).
    LPPROC_THREAD_ATTRIBUTE_LIST atributos() const;

private:
    std::vector<HANDLE> alcas_;  // read by CreateProcessW through the list: kept until then
    std::vector<unsigned char> dados_;
    bool iniciada_ = false;
    int erro_ = 0;
};

// An inheritable copy of `h` (none when `h` is none), closed with the object.
Alca herdavel(HANDLE h);

// The command line of a program and its arguments, quoted so that the C
// runtime's parser (CommandLineToArgvW) gives back exactly these arguments.
std::wstring linhaDeComando(const std::wstring& programa, const std::vector<std::string>& argumentos);

// Asks every process of `job` to end: its shutdown event set (when it
// listens for one), a close to each of its windows, and a Ctrl+Break to the
// console group `grupo` when grupoIniciado(grupo).
void pedirFimDoJob(HANDLE job, DWORD grupo);

}  // namespace platform::win
