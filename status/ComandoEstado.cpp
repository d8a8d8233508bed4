/*
 * Turns the status command's arguments into one of three forms (text, JSON or the monitoring
 * check), reads the check's limits, opens both host databases read-only, then gathers the figures
 * and writes them, returning an exit code. Every line printed passes through imprimir. Failures
 * end in one of two ways. For the check, each failure is an UNKNOWN line on standard output, with
 * the reason also on standard error. For text and JSON, the reason goes to standard error with
 * kCodigoBancosEmUso or kCodigoFalhaBancos. The clock is read only after the databases are open.
 */
#include "status/ComandoEstado.h"

#include <cstdio>
#include <exception>

#include "app/ConexaoBancos.h"
#include "app/Uso.h"
#include "app/PastasTrabalho.h"
#include "platform/Segredos.h"
#include "status/JsonEstado.h"
#include "status/LerEstado.h"
#include "status/TextoEstado.h"
#include "status/VerificacaoEstado.h"

namespace estado {
namespace {

// The run log's texts separate their parts with single CRs; a terminal
// wants line ends.
std::string comQuebras(std::string texto) {
    for (char& c : texto)
        if (c == '\r') c = '\n';
    return texto;
}

// Every line this command prints, on either stream: a URL's password (a
// run-log entry that quotes one, a database address) shows as "****".
void imprimir(std::FILE* saida, const std::string& texto) {
    std::fputs(platform::OcultarSenhasUrl(texto).c_str(), saida);
}

// For text and JSON only: a database held by another process gives the fixed message plus the
// database's name and code 3; any other opening failure prints its text, one part per line, and
// returns 1.
int falhaAbertura(const app::FalhaAberturaBancos& e) {
    if (e.emUsoPorOutroProcesso()) {
        imprimir(stderr, std::string(kMensagemBancosEmUso) + "\nBanco: " + e.nomeBanco() + "\n");
        return kCodigoBancosEmUso;
    }
    imprimir(stderr, comQuebras(e.what()) + "\n");
    return kCodigoFalhaBancos;
}

// The check's state is returned as the exit code, so its values must be the 0 to 3 codes the
// header promises.
int escreverVerificacao(const Verificacao& v) {
    imprimir(stdout, v.linha + "\n");
    return static_cast<int>(v.situacao);
}

// The monitoring check cannot be made: UNKNOWN, with the reason also on
// standard error in full.
int desconhecido(const std::string& motivo) {
    imprimir(stderr, comQuebras(motivo) + "\n");
    return escreverVerificacao(VerificacaoDesconhecida(motivo));
}

int relatorio(db::Connection& dados, db::Connection& anexos, const std::string& pastaPrograma, FormaEstado forma,
              const LimitesVerificacao& limites, Instante agora) {
    try {
        // Every reader runs inside the try. A query error anywhere becomes one message: UNKNOWN
        // for the check, code 1 otherwise.
        const EstadoIntegrador e = LerEstado(dados, anexos, app::CalcularPastasTrabalho(pastaPrograma), agora);
        if (forma == FormaEstado::Verificacao) return escreverVerificacao(Verificar(e, limites));
        imprimir(stdout, forma == FormaEstado::Json ? GerarJsonEstado(e) : GerarTextoEstado(e));
        return kCodigoRelatorio;
    } catch (const std::exception& ex) {
        const std::string motivo = std::string("Não foi possível ler o estado nos bancos de dados: ") + ex.what();
        if (forma == FormaEstado::Verificacao) return desconhecido(motivo);
        imprimir(stderr, motivo + "\n");
        return kCodigoFalhaBancos;
    }
}

// The first argument after "--estado" that is not the one "--json" it takes.
const std::string& argumentoDesconhecido(const std::vector<std::string>& argumentos) {
    // Only reached when FormaPedida refused the arguments. {"--estado", "--json", "x"} gives index
    // 2, "x"; {"--estado", "x"} gives index 1, "x".
    const size_t i = argumentos.size() > 1 && argumentos[1] == "--json" ? 2 : 1;
    return argumentos.at(i);
}

}  // namespace

std::optional<FormaEstado> FormaPedida(const std::vector<std::string>& argumentos) {
    // These are whole-vector comparisons, so any extra word after "--estado" or "--estado --json"
    // falls through to nothing. Only "--verificar" accepts trailing words.
    if (argumentos == std::vector<std::string>{"--estado"}) return FormaEstado::Texto;
    if (argumentos == std::vector<std::string>{"--estado", "--json"}) return FormaEstado::Json;
    if (argumentos.size() >= 2 && argumentos[0] == "--estado" && argumentos[1] == "--verificar")
        return FormaEstado::Verificacao;
    return std::nullopt;
}

int ComandoEstado(const std::vector<std::string>& argumentos, const std::string& pastaPrograma,
                  const std::function<Instante()>& relogio) {
    const std::optional<FormaEstado> forma = FormaPedida(argumentos);
    if (!forma) {
        app::MostrarArgumentoDesconhecido(argumentoDesconhecido(argumentos));
        return app::kCodigoArgumentoDesconhecido;
    }
    LimitesVerificacao limites;
    if (*forma == FormaEstado::Verificacao) {
        // Limits are checked before any database is opened, so a bad limit is UNKNOWN without
        // touching them. "--estado --verificar x" passes {"x"}.
        const LimitesOuErro lidos = AnalisarLimites({argumentos.begin() + 2, argumentos.end()});
        if (!lidos.limites) return desconhecido("--verificar: " + lidos.erro);
        limites = *lidos.limites;
    }
    db::ConnectParams parametros = app::ParametrosConexaoHost();
    parametros.readOnly = true;
    db::Connection dados, anexos;
    try {
        app::AbrirBancosHost(pastaPrograma, dados, anexos, parametros);
    } catch (const app::FalhaAberturaBancos& e) {
        // The check reports the same in-use text as falhaAbertura, but as UNKNOWN (3) rather than
        // through the exit codes 1 or 3.
        if (*forma != FormaEstado::Verificacao) return falhaAbertura(e);
        return desconhecido(e.emUsoPorOutroProcesso() ? std::string(kMensagemBancosEmUso) + "\nBanco: " + e.nomeBanco()
                                                      : e.what());
    }
    return relatorio(dados, anexos, pastaPrograma, *forma, limites, relogio());
}

}  // namespace estado
