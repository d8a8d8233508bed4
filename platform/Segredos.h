#pragma once
// Secrets are never printed or stored in the clear: a line that has to show
// one shows "****" instead. This one rule is used by every place that writes
// text a person or a file keeps (run log, standard output and error, the
// updater's log, error reports, the status report, echoed prompt answers),
// in the integrator and in the updater alike, so it lives here, header-only,
// in the one layer both programs link.
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kSegredoOculto = "****";

// A password as it may be shown: "****", or empty when there is none (an
// empty answer hides nothing and tells the operator that none is set).
inline std::string OcultarSenha(std::string_view senha) { return senha.empty() ? std::string() : kSegredoOculto; }

// `texto` with the password of every URL in it hidden:
// "scheme://user:password@host" becomes "scheme://user:****@host"; a URL
// with a user and no password, or without either, stays as it is. The URL
// may stand anywhere in the text (an error message that quotes it).
inline std::string OcultarSenhasUrl(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    size_t i = 0;
    for (;;) {
        const size_t esquema = texto.find("://", i);
        if (esquema == std::string_view::npos) break;
        const size_t inicio = esquema + 3;
        // The authority ends at the path, query, fragment or any blank.
        size_t fim = inicio;
        while (fim < texto.size() && std::string_view("/?# \t\r\n\"'<>").find(texto[fim]) == std::string_view::npos) ++fim;
        const std::string_view autoridade = texto.substr(inicio, fim - inicio);
        const size_t arroba = autoridade.rfind('@');
        const size_t doisPontos = arroba == std::string_view::npos ? arroba : autoridade.find(':');
        r.append(texto.substr(i, inicio - i));
        if (doisPontos != std::string_view::npos && doisPontos < arroba) {
            r.append(autoridade.substr(0, doisPontos + 1));
            r.append(kSegredoOculto);
            r.append(autoridade.substr(arroba));
        } else {
            r.append(autoridade);
        }
        i = fim;
    }
    r.append(texto.substr(i));
    return r;
}

}  // namespace platform
