/*
 * Answers whether the update check may go on and whether it goes through a proxy, and asks the
 * operator for the proxy settings. Each question first uses the answer set in the program's
 * environment (p.ambiente()) and, when none is set, falls back to the process's own check.
 * ConfigurarProxy fills p.IdHTTP.proxy in place and does nothing once a server is set there.
 */
#include "update/Conexao.h"

#include <charconv>
#include <cstdint>

#include "app/TFPrincipal.h"
#include "platform/Rede.h"
#include "update/EnderecoAtualizacoes.h"
#include "update/ProxyAmbiente.h"

namespace atualizacao {

bool ConexaoDestaMaquina() {
    return EnderecoNaPropriaMaquina(EnderecoAtualizacoes()) || platform::existeConexaoInternet();
}

bool ExisteConexaoInternet(app::TFPrincipal& p) {
    const auto& pergunta = p.ambiente().existeConexaoInternet;
    // An empty std::function means no answer is set, so the process's own check decides.
    return pergunta ? pergunta() : ConexaoDestaMaquina();
}

bool ProxyNoAmbiente() { return ProxyDoAmbiente(EnderecoAtualizacoes(), VariaveisDoProcesso()).has_value(); }

bool ConexaoUsaProxy(app::TFPrincipal& p) {
    const auto& pergunta = p.ambiente().conexaoUsaProxy;
    return pergunta ? pergunta() : ProxyNoAmbiente();
}

bool EhInteiro(const std::string& texto) {
    // sinal is 1 after a leading '+' or '-', so a lone sign leaves no digits and fails on the next
    // line; an empty text fails there too, with sinal 0.
    const size_t sinal = !texto.empty() && (texto[0] == '+' || texto[0] == '-') ? 1 : 0;
    if (texto.size() == sinal) return false;
    for (size_t i = sinal; i < texto.size(); ++i)
        if (texto[i] < '0' || texto[i] > '9') return false;
    // from_chars takes a '-' but not a '+'.
    const char* inicio = texto.data() + (texto[0] == '+' ? 1 : 0);
    std::int32_t valor = 0;
    // The loop already refused every other character, so only range can fail here: "2147483648" is
    // refused, and such a port is asked for again instead of reaching std::stoi.
    return std::from_chars(inicio, texto.data() + texto.size(), valor).ec == std::errc();
}

void ConfigurarProxy(app::TFPrincipal& p) {
    rede::ConfiguracaoProxy& proxy = p.IdHTTP.proxy;
    // A server that is already set is kept as it is, and nothing is asked.
    if (!proxy.servidor.empty()) return;
    app::Dialogos& d = p.dialogos();
    if (!d.Perguntar("Confirmação", kPerguntaProxy, app::Icone::Pergunta, false)) return;
    // The environment's proxy is the machine's own setting: the prompts
    // offer it, and without a window it is taken as it is.
    const rede::ConfiguracaoProxy doAmbiente =
        ProxyDoAmbiente(EnderecoAtualizacoes(), VariaveisDoProcesso()).value_or(rede::ConfiguracaoProxy{});
    proxy.servidor = d.PerguntarTexto(kTituloProxy, "Proxy: HOST", doAmbiente.servidor);
    std::string porta = std::to_string(doAmbiente.porta);
    // The prompt repeats until EhInteiro accepts the text, so std::stoi below cannot throw: "80a"
    // is asked for again, while "+8080" passes and becomes 8080.
    do {
        porta = d.PerguntarTexto(kTituloProxy, "Proxy: Porta", porta);
    } while (!EhInteiro(porta));
    proxy.porta = std::stoi(porta);
    proxy.usuario = d.PerguntarTexto(kTituloProxy, "Proxy: Usuario", doAmbiente.usuario);
    proxy.senha = d.PerguntarSenha(kTituloProxy, "Proxy: Senha", doAmbiente.senha);
}

}  // namespace atualizacao
