#include "errorreport/TratadorErros.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace relatorioerro {
namespace {

struct Tratador {
    DadosPrograma programa;
    Relogio relogio;
};

// Set between InstalarTratadorErros and RemoverTratadorErros, while only
// the main thread runs; read by any thread in between.
std::optional<Tratador> gTratador;

std::string relatar(const DescricaoErro& descricao) {
    TExceptionDialog dialogo(gTratador->programa, gTratador->relogio);
    dialogo.MontarRelatorio(descricao);
    std::string caminho;
    if (int falha = dialogo.GravarRelatorio(caminho); falha != 0) {
        std::fprintf(stderr, "Relatório de erro não gravado em %s: %s\n", caminho.c_str(), std::strerror(falha));
        return {};
    }
    return caminho;
}

[[noreturn]] void aoTerminar() noexcept {
    try {
        const std::exception_ptr erro = std::current_exception();
        if (erro) {
            TratarErroNaoTratado(erro);
        } else if (gTratador) {
            DescricaoErro d;
            d.classe = "std::terminate";
            relatar(d);
        }
    } catch (...) {
        // Nothing more can be done on the way out.
    }
    std::abort();
}

}  // namespace

void InstalarTratadorErros(DadosPrograma programa, Relogio relogio) {
    if (programa.pastaPrograma.empty() || programa.pastaPrograma.back() != '/') programa.pastaPrograma += '/';
    gTratador = Tratador{std::move(programa), std::move(relogio)};
    std::set_terminate(aoTerminar);
}

std::string TratarErroNaoTratado(std::exception_ptr erro) noexcept {
    try {
        if (!gTratador) {
            std::fputs("Relatório de erro não gravado: o tratador de erros não está instalado\n", stderr);
            return {};
        }
        return relatar(DescreverErro(erro));
    } catch (...) {
        // Out of memory, or a clock that failed: the report is lost, the
        // program goes on.
        std::fputs("Relatório de erro não gravado: falha ao montar o relatório\n", stderr);
        return {};
    }
}

std::string MensagemDoErro(const std::exception_ptr& erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "erro desconhecido.";
    }
}

std::string LinhaRelatorio(const std::string& caminho) {
    return "Relatório de erro: " + (caminho.empty() ? std::string("não gravado") : caminho);
}

void RemoverTratadorErros() { gTratador.reset(); }

}  // namespace relatorioerro
