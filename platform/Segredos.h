#pragma once
// Secrets are never printed or stored in the clear: a line that has to show
// one shows "****" instead. This one rule is used by every place that writes
// text a person or a file keeps (run log, standard output and error, the
// updater's log, error reports, the status report, echoed prompt answers),
// in the integrator and in the updater alike, so it lives here, header-only,
// in the one layer both programs link.
#include <algorithm>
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
//
// A password may hold any character ('#', '?', '/', '@', blanks, quotes), so
// it is not ended by a delimiter: the user ends at the first ':' (before any
// '@', '/', '?', '#' or blank), and the password runs to the last '@' that a
// host name follows (or that ends the text), before the line's end or the
// next "://". A URL without
// a user but with a port and an '@' later on its line ("http://h:80/?m=a@b")
// is masked too: showing too little is safe, showing a password is not.
inline std::string OcultarSenhasUrl(std::string_view texto) {
    constexpr std::string_view kFimUsuario(":@/?# \t\r\n\"'<>");
    auto inicioHost = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '[';
    };
    std::string r;
    r.reserve(texto.size());
    size_t i = 0;
    for (;;) {
        const size_t esquema = texto.find("://", i);
        if (esquema == std::string_view::npos) break;
        const size_t inicio = esquema + 3;
        size_t doisPontos = inicio;
        while (doisPontos < texto.size() && kFimUsuario.find(texto[doisPontos]) == std::string_view::npos) ++doisPontos;
        r.append(texto.substr(i, doisPontos - i));
        i = doisPontos;
        if (doisPontos >= texto.size() || texto[doisPontos] != ':') continue;
        const size_t limite = std::min({texto.find_first_of("\r\n", doisPontos), texto.find("://", doisPontos),
                                        texto.size()});
        size_t arroba = std::string_view::npos;
        for (size_t k = doisPontos + 1; k < limite; ++k)
            if (texto[k] == '@' && (k + 1 == limite || inicioHost(texto[k + 1]))) arroba = k;
        if (arroba == std::string_view::npos) continue;
        r.append(":");
        r.append(kSegredoOculto);
        i = arroba;
    }
    r.append(texto.substr(i));
    return r;
}

}  // namespace platform
