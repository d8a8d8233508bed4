#pragma once
// A seam for tests that run the program as a process under Qt's offscreen
// platform, where nobody can see or press a box: when the environment
// variable VELTRAX_TESTE_CAIXAS names a file, every box, question and prompt,
// once open, appends one line to that file and then closes itself as its
// default button would (OK; a question's default answer; a prompt's Cancel,
// which keeps its pre-filled text). The line is the box's title, icon and
// text as shown, separated by tabs, the text's line breaks written as "\n":
//   Erro<TAB>Erro<TAB>###  ERRO 1 ### Problema ao abrir banco de dados.\nCaminho ...
// Icons: Erro, Atencao, Informacao, Pergunta, Nenhum. Without the variable
// nothing changes.
class QDialog;

namespace janela {

inline constexpr const char* kVariavelRegistroCaixas = "VELTRAX_TESTE_CAIXAS";

// Arms the seam for `caixa` (a QMessageBox or a QInputDialog) before its exec().
void RegistrarAoAbrir(QDialog& caixa);

}  // namespace janela
