#pragma once
// The processes running on this machine, as far as this user may see them.
#include <string>
#include <vector>

namespace platform {

struct ProcessoEmExecucao {
    long id = 0;
    std::string caminhoExecutavel;  // full path, as the system reports it
    bool operator==(const ProcessoEmExecucao&) const = default;
};

// Every running process whose executable can be read. On Linux the process
// folder `pastaProc` (one numeric entry per process, its "exe" link naming
// the executable) in the folder's order; on Windows the system's process
// list (`pastaProc` is not used), each path read through a handle held on
// the process, so an identifier is never paired with another program's path.
// Processes whose executable cannot be read are left out: another user's,
// kernel threads, and those that ended while the list was read.
// Throws std::system_error when the list itself cannot be read.
std::vector<ProcessoEmExecucao> listarProcessos(const std::string& pastaProc = "/proc");

// Whether a process whose executable the system reports as `executavel`
// (listarProcessos, executavelDoProcesso) runs the program file `arquivo`, a
// full path: the same path as mesmoCaminho (platform/Caminhos.h) compares
// them; on Linux also the file that had that path and has since been removed
// or replaced, which the system reports as "<path> (deleted)" (Windows
// refuses to remove or replace a running program's file).
bool executaArquivo(const std::string& executavel, const std::string& arquivo);

// The full path of the executable of the process `id`, links resolved, as
// the system reports it; empty when there is no such process or it cannot
// be read.
std::string executavelDoProcesso(long id);

}  // namespace platform
