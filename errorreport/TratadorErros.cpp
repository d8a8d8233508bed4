#include "errorreport/TratadorErros.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace relatorioerro {
namespace {

struct Tratador {
    DadosPrograma programa;
    Relogio relogio;
};

// Set between InstalarTratadorErros and RemoverTratadorErros; window thread only.
std::optional<Tratador> gTratador;

}  // namespace

void InstalarTratadorErros(DadosPrograma programa, Relogio relogio) {
    if (programa.pastaPrograma.empty() || programa.pastaPrograma.back() != '/') programa.pastaPrograma += '/';
    gTratador = Tratador{std::move(programa), std::move(relogio)};
}

void TratarErroNaoTratado(std::exception_ptr erro) noexcept {
    try {
        if (!gTratador) {
            std::fputs("Relatório de erro não gravado: o tratador de erros não está instalado\n", stderr);
            return;
        }
        TExceptionDialog dialogo(gTratador->programa, gTratador->relogio);
        dialogo.MontarRelatorio(DescreverErro(erro));
        std::string caminho;
        if (int falha = dialogo.GravarRelatorio(caminho); falha != 0)
            std::fprintf(stderr, "Relatório de erro não gravado em %s: %s\n", caminho.c_str(), std::strerror(falha));
    } catch (...) {
        // Out of memory, or a clock that failed: the report is lost, the
        // program goes on.
        std::fputs("Relatório de erro não gravado: falha ao montar o relatório\n", stderr);
    }
}

void RemoverTratadorErros() { gTratador.reset(); }

}  // namespace relatorioerro
