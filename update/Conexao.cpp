#include "update/Conexao.h"

#include <charconv>
#include <cstdint>

#include "app/TFPrincipal.h"
#include "platform/Rede.h"
#include "update/EnderecoAtualizacoes.h"

namespace atualizacao {

bool ConexaoDestaMaquina() {
    return EnderecoNaPropriaMaquina(EnderecoAtualizacoes()) || platform::existeConexaoInternet();
}

bool ExisteConexaoInternet(app::TFPrincipal& p) {
    const auto& pergunta = p.ambiente().existeConexaoInternet;
    return pergunta ? pergunta() : ConexaoDestaMaquina();
}

bool ConexaoUsaProxy(app::TFPrincipal& p) {
    const auto& pergunta = p.ambiente().conexaoUsaProxy;
    return pergunta ? pergunta() : platform::conexaoUsaProxy();
}

bool EhInteiro(const std::string& texto) {
    const size_t sinal = !texto.empty() && (texto[0] == '+' || texto[0] == '-') ? 1 : 0;
    if (texto.size() == sinal) return false;
    for (size_t i = sinal; i < texto.size(); ++i)
        if (texto[i] < '0' || texto[i] > '9') return false;
    // from_chars takes a '-' but not a '+'.
    const char* inicio = texto.data() + (texto[0] == '+' ? 1 : 0);
    std::int32_t valor = 0;
    return std::from_chars(inicio, texto.data() + texto.size(), valor).ec == std::errc();
}

void ConfigurarProxy(app::TFPrincipal& p) {
    rede::ConfiguracaoProxy& proxy = p.IdHTTP.proxy;
    if (!proxy.servidor.empty()) return;
    app::Dialogos& d = p.dialogos();
    if (!d.Perguntar("Confirmação", kPerguntaProxy, app::Icone::Pergunta, false)) return;
    proxy.servidor = d.PerguntarTexto(kTituloProxy, "Proxy: HOST", proxy.servidor);
    std::string porta = std::to_string(proxy.porta);
    do {
        porta = d.PerguntarTexto(kTituloProxy, "Proxy: Porta", porta);
    } while (!EhInteiro(porta));
    proxy.porta = std::stoi(porta);
    proxy.usuario = d.PerguntarTexto(kTituloProxy, "Proxy: Usuario", proxy.usuario);
    proxy.senha = d.PerguntarTexto(kTituloProxy, "Proxy: Senha", "");
}

}  // namespace atualizacao
