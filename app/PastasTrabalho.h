#pragma once
// The working folders beside the program. Every folder path ends in the
// system's separator (platform::kSeparadorPastas: "/" on Linux, "\\" on Windows).
#include <string>

namespace app {

struct PastasTrabalho {
    std::string PastaVeltrax;        // program folder + "Veltrax/"
    std::string CaminhoSendQueue;    // PastaVeltrax + "sendQueue" (".exe" on Windows)
    std::string PastaLogs;           // PastaVeltrax + "logs/"
    std::string PastaJson;           // PastaVeltrax + "json/"
    std::string PastaFila;           // PastaVeltrax + "fila/", the queue folder
    std::string CaminhoAtualizador;  // program folder + "VELTRAX_Atualizador" (".exe" on Windows)
};

// The program files' names before this system's suffix: the files are
// platform::nomePrograma of them ("sendQueue.exe" on Windows).
inline constexpr const char* kBaseSendQueue = "sendQueue";
inline constexpr const char* kBaseAtualizador = "VELTRAX_Atualizador";

// Computes the paths for a program folder (with trailing '/').
PastasTrabalho CalcularPastasTrabalho(const std::string& pastaPrograma);

// Creates one folder level if it does not exist; failures are ignored (the
// first write into the folder reports them).
void CriarPastaSeNaoExiste(const std::string& pasta);

// 0 when `pasta` is a folder this process can create files in and write to
// (tried with a small file, removed again), else the errno value of what
// failed (ENOTDIR when it is not a folder).
int PastaGravavel(const std::string& pasta);

// The run-log entry of a working folder that cannot be created or written,
// followed by the folder and the system's reason.
inline constexpr const char* kLogPastaTrabalho = "Não foi possível criar ou gravar a pasta de trabalho ";

// Deletes a file if it exists; failures are ignored.
void ExcluirArquivoSeExiste(const std::string& caminho);

}  // namespace app
