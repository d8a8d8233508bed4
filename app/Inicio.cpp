#include "app/Inicio.h"

#include <exception>

#include "app/FalhaInicio.h"
#include "errorreport/TratadorErros.h"

namespace app {
namespace {

std::string mensagemDe(const std::exception_ptr& erro) {
    try {
        std::rethrow_exception(erro);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "erro desconhecido.";
    }
}

}  // namespace

std::string TextoFalhaInicio(const std::string& mensagem, const std::string& caminhoRelatorio) {
    return "A inicialização do Integrador não foi concluída.\r\n" + mensagem + "\r\nRelatório de erro: " +
           (caminhoRelatorio.empty() ? std::string("não gravado") : caminhoRelatorio);
}

bool IniciarComRelatorio(TFPrincipal& principal, const std::vector<std::string>& argumentos) {
    try {
        principal.FormCreate(argumentos);
        return true;
    } catch (...) {
        const std::exception_ptr erro = std::current_exception();
        const std::string relatorio = relatorioerro::TratarErroNaoTratado(erro);
        principal.MudarTela([](TelaPrincipal& t) { t.LStatus = kStatusInicioIncompleto; });
        const std::string texto = TextoFalhaInicio(mensagemDe(erro), relatorio);
        if (principal.SemJanela())
            principal.InformarMotivo(texto);
        else
            principal.dialogos().Mensagem(kTituloFalhaInicio, texto, Icone::Erro);
        return false;
    }
}

}  // namespace app
