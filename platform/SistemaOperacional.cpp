#include "platform/SistemaOperacional.h"

#include <fstream>
#include <map>

namespace platform {
namespace {

std::string semAspas(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) ++i;  // shell-style escapes
        out += v[i];
    }
    return out;
}

}  // namespace

InformacaoSistema lerOsRelease(const std::string& caminho) {
    std::ifstream in(caminho);
    std::map<std::string, std::string> valores;
    std::string linha;
    while (std::getline(in, linha)) {
        auto igual = linha.find('=');
        if (linha.empty() || linha[0] == '#' || igual == std::string::npos) continue;
        valores[linha.substr(0, igual)] = semAspas(linha.substr(igual + 1));
    }
    InformacaoSistema info;
    info.nomeProduto = valores.count("PRETTY_NAME") ? valores["PRETTY_NAME"] : valores["NAME"];
    info.numeroVersao = valores["VERSION_ID"];
    return info;
}

}  // namespace platform
