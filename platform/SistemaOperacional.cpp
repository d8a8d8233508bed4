#include "platform/SistemaOperacional.h"

#include <fstream>
#include <map>
#include <string_view>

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

std::string nomeProdutoWindows(const std::string& nomeProduto, unsigned long build) {
    constexpr unsigned long kPrimeiroWindows11 = 22000;
    constexpr std::string_view k10 = "Windows 10";
    if (nomeProduto.empty()) return "Microsoft Windows";
    const size_t onde = nomeProduto.find(k10);
    const size_t depois = onde + k10.size();
    const bool inteiro = onde != std::string::npos &&
                         (depois == nomeProduto.size() || nomeProduto[depois] < '0' || nomeProduto[depois] > '9');
    if (build < kPrimeiroWindows11 || !inteiro) return nomeProduto;
    std::string nome = nomeProduto;
    nome.replace(onde, k10.size(), "Windows 11");
    return nome;
}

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
