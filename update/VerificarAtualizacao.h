#pragma once
// The update check of every start: when the update bucket offers a newer
// version that the host database is ready for, the operator is asked (not
// in automatic mode), the new program file is downloaded next to this one,
// the updater carried inside this program is written out and started, and
// the program ends so that the updater can put the new file in its place.
#include <string>
#include <vector>

namespace app {
class TFPrincipal;
}

namespace atualizacao {

inline constexpr const char* kLogVerificarAtualizacao = "Problema ao verificar atualização do integrador. Erro: ";
inline constexpr const char* kLogSalvarAtualizador = "Problema ao salvar atualizador";
inline constexpr const char* kPerguntaAtualizar =
    "Está disponível uma nova versão do integrador do VELTRAX.\r\nDeseja atualizar agora?";

// Returns when there is nothing to do, when the operator declines and after
// any failure (a failed download of the new version says nothing); hands
// over to the updater and ends the program otherwise.
void VerificarAtualizacao(app::TFPrincipal& principal);

// The updater's command line: the running program file, the new program
// file and this process's identifier.
std::vector<std::string> ArgumentosAtualizador(const std::string& programa, const std::string& programaNovo,
                                               long idProcesso);

}  // namespace atualizacao
