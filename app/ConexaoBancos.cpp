#include "app/ConexaoBancos.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "app/ArquivoIni.h"
#include "app/TFPrincipal.h"
#include "db/Statement.h"

namespace app {
namespace {

constexpr const char* kSqlCaminhoAnexos =
    "SELECT P.CAMINHO_BASE_ANEXOS\n"
    "FROM PARAMETROS P\n"
    "WHERE P.CODIGO = 1";

// A failed opening is a start-up gate: log the reason and end. Even when the
// log cannot be written, the program still ends (a hidden process must not
// stay behind), and the reason goes to standard error.
[[noreturn]] void registrarEEncerrar(TFPrincipal& p, const std::string& texto) {
    try {
        p.GravarLog(texto);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n(run log not written: %s)\n", texto.c_str(), e.what());
    }
    p.EncerrarAplicacao();
}

std::string lerCaminhoAnexos(db::Connection& banco) {
    db::Statement q(banco, kSqlCaminhoAnexos);
    q.open();
    std::string caminho = q.fetch() ? q.field("CAMINHO_BASE_ANEXOS").asText() : std::string();
    q.close();
    return caminho;
}

}  // namespace

db::ConnectParams ParametrosConexaoHost() {
    db::ConnectParams p;
    p.user = "LUMETRA";
    p.password = "604917382";
    p.charset = "ISO8859_1";
    p.dialect = 3;
    return p;
}

std::string CaminhoIni(const std::string& pastaPrograma) {
    std::string caminho = pastaPrograma + "config/talu.ini";
    std::error_code ec;
    return std::filesystem::is_regular_file(caminho, ec) ? caminho : std::string();
}

void AbrirBancos(TFPrincipal& p) {
    const std::string pastaPrograma = p.ambiente().pastaPrograma;
    const std::string ini = CaminhoIni(pastaPrograma);
    p.IBDBanco.close();
    p.IBDAnexos.close();

    std::string nomeBanco;
    try {
        nomeBanco = LerValorIni(ini, "FMORV", "Banco_DatabaseName", "");
        p.MudarTela([nomeBanco](TelaPrincipal& t) { t.LBanco = nomeBanco; });
        p.IBDBanco.open(nomeBanco, ParametrosConexaoHost());
    } catch (const std::exception& e) {
        registrarEEncerrar(p, "###  ERRO 1 ### Problema ao abrir banco de dados.\rCaminho do arquivo INI: " +
                                  CaminhoIni(pastaPrograma) + "\r" + "Caminho do banco: " + nomeBanco + "\r" +
                                  e.what());
    }

    std::string nomeAnexos;
    try {
        nomeAnexos = lerCaminhoAnexos(p.IBDBanco);
        p.MudarTela([nomeAnexos](TelaPrincipal& t) { t.LBancoAnexos = nomeAnexos; });
        p.IBDAnexos.open(nomeAnexos, ParametrosConexaoHost());
    } catch (const std::exception& e) {
        registrarEEncerrar(p, "###  ERRO 2 ### Problema ao abrir banco de dados de ANEXOS.\rCaminho do banco: " +
                                  nomeAnexos + "\r" + e.what());
    }
}

}  // namespace app
