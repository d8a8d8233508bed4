#include "export/JsonTexto.h"

namespace exportacao {
namespace {

constexpr const char* kQuebra = "\r\n";

class Escritor {
public:
    explicit Escritor(FormaNumeros numeros) : numeros_(numeros) { saida_.reserve(4096); }

    void objeto(const JsonObjeto& o, int profundidade) {
        if (o.Quantidade() == 0) {
            saida_ += "{}";
            return;
        }
        saida_ += '{';
        saida_ += kQuebra;
        bool primeiro = true;
        for (const auto& [chave, valor] : o.Membros()) {
            if (!primeiro) {
                saida_ += ',';
                saida_ += kQuebra;
            }
            primeiro = false;
            recuo(profundidade + 1);
            escapar(chave);
            saida_ += ':';
            escrever(valor, profundidade + 1);
        }
        saida_ += kQuebra;
        recuo(profundidade);
        saida_ += '}';
    }

    void lista(const JsonLista& l, int profundidade) {
        if (l.Quantidade() == 0) {
            saida_ += "[]";
            return;
        }
        saida_ += '[';
        saida_ += kQuebra;
        bool primeiro = true;
        for (const auto& valor : l.Itens()) {
            if (!primeiro) {
                saida_ += ',';
                saida_ += kQuebra;
            }
            primeiro = false;
            recuo(profundidade + 1);
            escrever(valor, profundidade + 1);
        }
        saida_ += kQuebra;
        recuo(profundidade);
        saida_ += ']';
    }

    std::string&& resultado() { return std::move(saida_); }

private:
    void escapar(const std::string& texto) {
        // A long value (a large text field) gets its room at once: growing
        // by doubling would hold two or three copies of it for a moment.
        if (texto.size() > kTextoLongo) saida_.reserve(saida_.size() + texto.size() + texto.size() / 16 + kFolga);
        EscreverTextoJson(saida_, texto);
    }
    static constexpr size_t kTextoLongo = 64 * 1024;
    static constexpr size_t kFolga = 4096;  // the rest of the document and its line end
    void recuo(int profundidade) { saida_.append(static_cast<size_t>(2 * profundidade), ' '); }

    void escrever(const JsonValor& v, int profundidade) {
        if (std::holds_alternative<JsonNulo>(v)) {
            saida_ += "null";
        } else if (auto* s = std::get_if<std::string>(&v)) {
            escapar(*s);
        } else if (auto* i = std::get_if<std::int32_t>(&v)) {
            saida_ += std::to_string(*i);
        } else if (auto* b = std::get_if<bool>(&v)) {
            saida_ += *b ? "true" : "false";
        } else if (auto* d = std::get_if<JsonDecimal>(&v)) {
            if (numeros_ == FormaNumeros::Resolvidos) saida_ += d->texto;
            else escapar("#$" + d->texto + "#$");
        } else if (auto* o = std::get_if<std::unique_ptr<JsonObjeto>>(&v)) {
            objeto(**o, profundidade);
        } else if (auto* l = std::get_if<std::unique_ptr<JsonLista>>(&v)) {
            lista(**l, profundidade);
        }
    }

    FormaNumeros numeros_;
    std::string saida_;
};

}  // namespace

void EscreverTextoJson(std::string& r, const std::string& utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Runs of characters written as they are go in whole.
    auto simples = [](unsigned char b) { return b >= 32 && b != '"' && b != '/' && b != '\\'; };
    r += '"';
    for (size_t i = 0; i < utf8.size();) {
        size_t fim = i;
        while (fim < utf8.size() && simples(static_cast<unsigned char>(utf8[fim]))) ++fim;
        r.append(utf8, i, fim - i);
        if (fim == utf8.size()) break;
        auto b = static_cast<unsigned char>(utf8[fim]);
        switch (b) {
            case 8: r += "\\b"; break;
            case 9: r += "\\t"; break;
            case 10: r += "\\n"; break;
            case 12: r += "\\f"; break;
            case 13: r += "\\r"; break;
            case '"': r += "\\\""; break;
            case '/': r += "\\/"; break;
            case '\\': r += "\\\\"; break;
            default:
                r += "\\u00";
                r += kHex[b >> 4];
                r += kHex[b & 15];
        }
        i = fim + 1;
    }
    r += '"';
}

std::string EscaparTextoJson(const std::string& utf8) {
    std::string r;
    r.reserve(utf8.size() + 2);
    EscreverTextoJson(r, utf8);
    return r;
}

std::string GerarTextoJson(const JsonObjeto& objeto, FormaNumeros numeros) {
    Escritor e(numeros);
    e.objeto(objeto, 0);
    return e.resultado();
}

}  // namespace exportacao
