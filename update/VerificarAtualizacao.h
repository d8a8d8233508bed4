#pragma once
// The update check of every start: when the update bucket offers a newer
// version that the host database is ready for, the operator is asked (not
// in automatic mode), the new program file is downloaded next to this one,
// the updater carried inside this program is written out and started, and
// the program ends so that the updater can put the new file in its place.
#include <string>
#include <vector>

#include "platform/Processos.h"

namespace app {
class TFPrincipal;
}

namespace atualizacao {

inline constexpr const char* kLogVerificarAtualizacao = "Problema ao verificar atualização do integrador. Erro: ";
inline constexpr const char* kEtapaVerificarAtualizacao = "verificação de atualização";
inline constexpr const char* kLogSalvarAtualizador = "Problema ao salvar atualizador";
// A start that finds an updater of its folder at work (one still testing a
// release) leaves the update to it: no second download, no second updater.
inline constexpr const char* kLogAtualizadorEmExecucao =
    "Atualização não verificada: o atualizador desta pasta ainda está em execução";
inline constexpr const char* kPerguntaAtualizar =
    "Está disponível uma nova versão do integrador do VELTRAX.\r\nDeseja atualizar agora?";

// Returns when there is nothing to do, when the operator declines and after
// any failure (one run-log line says why; a version that is not the
// published program, or cannot be written, is not fetched again for a day:
// VersaoDescartada.h; an updater of this folder already at work:
// kLogAtualizadorEmExecucao); hands over to the updater and ends the program
// otherwise. A request to end the process during the check ends it.
void VerificarAtualizacao(app::TFPrincipal& principal);

// Whether a process runs the program file `caminhoAtualizador`.
bool AtualizadorEmExecucao(const std::string& caminhoAtualizador,
                           const std::vector<platform::ProcessoEmExecucao>& processos);
bool AtualizadorEmExecucao(const std::string& caminhoAtualizador);

// The updater's command line: the running program file, the new program
// file, this process's identifier and the new version.
std::vector<std::string> ArgumentosAtualizador(const std::string& programa, const std::string& programaNovo,
                                               long idProcesso, const std::string& versao);

}  // namespace atualizacao
