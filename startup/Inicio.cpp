/*
 * Wraps start-up so that an escaping error becomes an unhandled-error report and a false result
 * rather than an exception. The message and report path reach the operator in a box, or through
 * InformarMotivo when there is no window.
 */
#include "startup/Inicio.h"

#include <exception>
#include <string>

#include "app/FalhaInicio.h"
#include "errorreport/TratadorErros.h"
#include "startup/SequenciaInicio.h"

namespace app {

std::string TextoFalhaInicio(const std::string& mensagem, const std::string& caminhoRelatorio) {
    return "A inicialização do Integrador não foi concluída.\r\n" + mensagem + "\r\n" +
           relatorioerro::LinhaRelatorio(caminhoRelatorio);
}

bool IniciarComRelatorio(TFPrincipal& principal, const std::vector<std::string>& argumentos) {
    try {
        inicio::FormCreate(principal, argumentos);
        return true;
    } catch (...) {
        const std::exception_ptr erro = std::current_exception();
        const std::string relatorio = relatorioerro::TratarErroNaoTratado(erro);
        principal.MudarTela([](TelaPrincipal& t) { t.LStatus = kStatusInicioIncompleto; });
        const std::string texto = TextoFalhaInicio(relatorioerro::MensagemDoErro(erro), relatorio);
        if (principal.SemJanela())
            principal.InformarMotivo(texto);
        else
            principal.dialogos().Mensagem(kTituloFalhaInicio, texto, Icone::Erro);
        return false;
    }
}

}  // namespace app
