#include "status/ComandoEstado.h"

#include <cstdio>
#include <exception>

#include "app/ConexaoBancos.h"
#include "app/LinhaComando.h"
#include "app/PastasTrabalho.h"
#include "status/JsonEstado.h"
#include "status/LerEstado.h"
#include "status/TextoEstado.h"

namespace estado {
namespace {

// The run log's texts separate their parts with single CRs; a terminal
// wants line ends.
std::string comQuebras(std::string texto) {
    for (char& c : texto)
        if (c == '\r') c = '\n';
    return texto;
}

int falhaAbertura(const app::FalhaAberturaBancos& e) {
    if (e.emUsoPorOutroProcesso()) {
        std::fprintf(stderr, "%s\nBanco: %s\n", kMensagemBancosEmUso, e.nomeBanco().c_str());
        return kCodigoBancosEmUso;
    }
    std::fprintf(stderr, "%s\n", comQuebras(e.what()).c_str());
    return kCodigoFalhaBancos;
}

int relatorio(db::Connection& dados, db::Connection& anexos, const std::string& pastaPrograma, FormaEstado forma,
              Instante agora) {
    try {
        const EstadoIntegrador e = LerEstado(dados, anexos, app::CalcularPastasTrabalho(pastaPrograma), agora);
        std::fputs((forma == FormaEstado::Json ? GerarJsonEstado(e) : GerarTextoEstado(e)).c_str(), stdout);
        return kCodigoRelatorio;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "Não foi possível ler o estado nos bancos de dados: %s\n", ex.what());
        return kCodigoFalhaBancos;
    }
}

// The first argument after "--estado" that is not the one "--json" it takes.
const std::string& argumentoDesconhecido(const std::vector<std::string>& argumentos) {
    const size_t i = argumentos.size() > 1 && argumentos[1] == "--json" ? 2 : 1;
    return argumentos.at(i);
}

}  // namespace

std::optional<FormaEstado> FormaPedida(const std::vector<std::string>& argumentos) {
    if (argumentos == std::vector<std::string>{"--estado"}) return FormaEstado::Texto;
    if (argumentos == std::vector<std::string>{"--estado", "--json"}) return FormaEstado::Json;
    return std::nullopt;
}

int ComandoEstado(const std::vector<std::string>& argumentos, const std::string& pastaPrograma,
                  const std::function<Instante()>& relogio) {
    const std::optional<FormaEstado> forma = FormaPedida(argumentos);
    if (!forma) {
        app::MostrarArgumentoDesconhecido(argumentoDesconhecido(argumentos));
        return app::kCodigoArgumentoDesconhecido;
    }
    db::ConnectParams parametros = app::ParametrosConexaoHost();
    parametros.readOnly = true;
    db::Connection dados, anexos;
    try {
        app::AbrirBancosHost(pastaPrograma, dados, anexos, parametros);
    } catch (const app::FalhaAberturaBancos& e) {
        return falhaAbertura(e);
    }
    return relatorio(dados, anexos, pastaPrograma, *forma, relogio());
}

}  // namespace estado
