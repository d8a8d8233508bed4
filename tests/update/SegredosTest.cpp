// No secret is ever printed or stored in the clear: a distinctive password
// in every place one can be given (the proxy's URL, the update bucket's
// URL, the S3 endpoint's URL, the host's configuration file), every command
// form run as a real process (a run that downloads through the proxy, a
// failing update check that quotes the bucket's URL, a start-up failure
// that writes an error report), and every byte written (standard output
// and error, every file of the program folder, reports included) searched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ConexaoBancos.h"
#include "db/Connection.h"
#include "initialload/CargaInicial.h"
#include "platform/Segredos.h"
#include "support/BancosTeste.h"
#include "support/ProgramaTeste.h"
#include "support/ServidorHttp.h"
#include "support/VariavelAmbiente.h"
#include "update/DownloadsTeste.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ArquivoVersoes;
using testsupport::IntegradorIniciado;
using testsupport::kCaminhoSendQueue;
using testsupport::kCaminhoVersoes;
using testsupport::readFile;
using testsupport::Tela;

// Each password, as given and as it could be printed once decoded.
const std::vector<std::string> kSenhas = {"Pr0xyPW", "MirrorPW7", "S3endpointPW9", "IniSenha5"};

// Where a password is found in `texto`, or empty.
std::string SenhaEm(const std::string& texto) {
    for (const auto& senha : kSenhas)
        if (texto.find(senha) != std::string::npos) return senha;
    return {};
}

// Every regular file under `pasta` but the configuration file, which holds
// a password because the test put it there.
std::vector<fs::path> ArquivosEscritos(const fs::path& pasta) {
    std::vector<fs::path> r;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.is_regular_file() && e.path().filename() != "talu.ini") r.push_back(e.path());
    return r;
}

void ExecutarSql(const std::string& banco, const std::string& sql) {
    db::Connection c;
    c.open(banco, app::ParametrosConexaoHost());
    c.executeImmediate(sql);
    c.commit();
}

TEST(Segredos, NoCommandFormPrintsOrStoresAPassword) {
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    // The host's configuration with a password of its own beside the database.
    programa.escreverIni(readFile(pasta / "config" / "talu.ini") + "Banco_Password=IniSenha5\r\nSenha=IniSenha5\r\n");
    testsupport::ServidorHttp bucket, proxy;
    // The storage refuses connections: uploads wait for the next run at once.
    int portaS3 = 0;
    {
        testsupport::ServidorHttp fechado;
        portaS3 = fechado.porta();
    }
    const std::string enderecoBucket = "http://mirroruser:MirrorPW7@127.0.0.1:" + std::to_string(bucket.porta());
    const std::string semSenha = bucket.endereco();
    // The proxy answers for the bucket: the transmitter, then a versions file
    // too large for the check (its error quotes the bucket's URL).
    proxy.Servir(semSenha + kCaminhoSendQueue, testsupport::BytesTransmissorLocal());
    proxy.Servir(semSenha + kCaminhoVersoes, ArquivoVersoes({{"versao=2.00", "minima=1", ""}}) + std::string(70000, '#'));
    testsupport::VariavelAmbiente variavelProxy("http_proxy",
                                                "http://proxyuser:Pr0xyPW%21@127.0.0.1:" + std::to_string(proxy.porta()));
    testsupport::VariavelAmbiente variavelS3("VELTRAX_S3_ENDPOINT",
                                             "http://s3user:S3endpointPW9@127.0.0.1:" + std::to_string(portaS3));
    testsupport::VariavelAmbiente espera(cargainicial::kVariavelEspera, "0");

    struct Forma {
        std::vector<std::string> argumentos;
        const char* nome;
    } formas[] = {
        {{"TALU"}, "TALU (downloads through the proxy, a failing update check)"},
        {{"--sincronizar"}, "--sincronizar"},
        {{"--carga-inicial"}, "--carga-inicial"},
        {{"--estado"}, "--estado"},
        {{"--estado", "--json"}, "--estado --json"},
        {{"--estado", "--verificar"}, "--estado --verificar"},
    };
    size_t comandos = 0;
    auto executar = [&](const std::vector<std::string>& argumentos, const std::string& nome) -> std::string {
        SCOPED_TRACE(nome);
        IntegradorIniciado p(pasta, argumentos, Tela::Nenhuma, enderecoBucket);
        EXPECT_TRUE(p.iniciou());
        EXPECT_NE(p.terminar(180000), -1) << p.saida();
        const std::string saida = p.saida();
        EXPECT_EQ(SenhaEm(saida), "") << saida;
        ++comandos;
        return saida;
    };
    for (const Forma& f : formas) executar(f.argumentos, f.nome);
    // The downloads went through the proxy, and its prompts were answered.
    EXPECT_FALSE(proxy.caminhos().empty());
    EXPECT_NE(programa.textoLog().find("Problema ao verificar atualização do integrador. Erro: O arquivo de "
                                       "http://mirroruser:****@127.0.0.1:"),
              std::string::npos)
        << programa.textoLog();

    // A start-up failure that writes an error report.
    ExecutarSql(programa.bancos().nomeDados, "ALTER TABLE CORRETORA DROP ANEXOS_S3");
    const std::string falha = executar({"--sincronizar"}, "a start-up failure");
    EXPECT_NE(falha.find("Relatório de erro: "), std::string::npos) << falha;
    EXPECT_EQ(comandos, 7u);

    size_t relatorios = 0;
    for (const fs::path& arquivo : ArquivosEscritos(pasta)) {
        EXPECT_EQ(SenhaEm(readFile(arquivo)), "") << arquivo;
        relatorios += arquivo.parent_path().filename() == "logs" && arquivo.parent_path().parent_path() == pasta;
    }
    EXPECT_GE(relatorios, 1u) << "no error report was written";
}

// A password with a character that also ends a URL's parts, given as the
// update bucket's address: every output of a run and of the status report
// hides it (the run log, standard error, --estado, --estado --json). Where
// the program quotes the address, it shows the user and "****".
TEST(Segredos, APasswordWithAnyCharacterIsHiddenInEveryOutput) {
    struct Caso {
        const char* senha;
        bool citada;  // the address reaches the outputs (libcurl refuses a blank before quoting it)
    } casos[] = {
        {"ab#Zq7Senha", true}, {"ab?Zq7Senha", true},  {"ab/Zq7Senha", true}, {"ab Zq7Senha", false},
        {"ab\"Zq7Senha", true}, {"ab'Zq7Senha", true}, {"ab@Zq7Senha", true},
    };
    testsupport::PastaProgramaTeste programa;
    const fs::path pasta = programa.pasta();
    testsupport::InstalarTransmissorLocal(pasta);
    // No upload: the update check's line stays the run log's latest entry.
    testsupport::AnexosJaNoArmazenamento(programa.bancos());
    testsupport::ServidorHttp bucket;
    // Too large: the update check's error quotes the address it read.
    bucket.Servir(kCaminhoVersoes, ArquivoVersoes({{"versao=2.00", "minima=1", ""}}) + std::string(70000, '#'));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.senha);
        const std::string endereco = "http://maria:" + std::string(c.senha) + "@127.0.0.1:" + std::to_string(bucket.porta());
        for (const fs::path& arquivo : programa.arquivosLog()) fs::remove(arquivo);
        IntegradorIniciado run(pasta, {"--sincronizar"}, Tela::Nenhuma, endereco);
        ASSERT_EQ(run.terminar(120000), 0) << run.saida();
        IntegradorIniciado texto(pasta, {"--estado"}, Tela::Nenhuma, endereco);
        ASSERT_EQ(texto.terminar(60000), 0) << texto.saida();
        IntegradorIniciado json(pasta, {"--estado", "--json"}, Tela::Nenhuma, endereco);
        ASSERT_EQ(json.terminar(60000), 0) << json.saida();
        const std::pair<const char*, std::string> saidas[] = {
            {"run log", programa.textoLog()},
            {"standard error", run.erro()},
            {"--estado", texto.saidaPadrao()},
            {"--estado --json", json.saidaPadrao()},
        };
        for (const auto& [nome, saida] : saidas) {
            EXPECT_EQ(saida.find("Zq7Senha"), std::string::npos) << nome << ":\n" << saida;
            if (c.citada) EXPECT_NE(saida.find("http://maria:****@127.0.0.1:"), std::string::npos) << nome << ":\n" << saida;
        }
    }
}

// The one masking rule, as every writer applies it.
TEST(Segredos, AUrlKeepsItsUserAndHidesItsPassword) {
    struct Caso {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"http://user:Pr0xyPW%21@127.0.0.1:3199", "http://user:****@127.0.0.1:3199"},
        {"Erro: O arquivo de https://m:p@host/a/b?x=1 passa de 1 bytes", "Erro: O arquivo de https://m:****@host/a/b?x=1 passa de 1 bytes"},
        {"socks5h://u:p:q@h socks5h://v@h2 http://h3/x@y", "socks5h://u:****@h socks5h://v@h2 http://h3/x@y"},
        {"a http://u:p@h\nb http://w:z@k", "a http://u:****@h\nb http://w:****@k"},
        {"sem endereço", "sem endereço"},
        {"http://", "http://"},
        // A password may hold any character: it runs to the last '@' a host follows.
        {"de http://maria:ab#Zq7@127.0.0.1:81/x passa", "de http://maria:****@127.0.0.1:81/x passa"},
        {"http://maria:ab?Zq7@h/x?y=1", "http://maria:****@h/x?y=1"},
        {"http://maria:ab/Zq7@h", "http://maria:****@h"},
        {"\"http://maria:ab Zq7@h:81\" recusado", "\"http://maria:****@h:81\" recusado"},
        {"'http://maria:ab\"Zq7@h' e 'http://joao:ab'Zq7@k'", "'http://maria:****@h' e 'http://joao:****@k'"},
        {"http://maria:a@b@Zq7@[::1]:81/", "http://maria:****@[::1]:81/"},
        {"http://maria:ab@#Zq7@h", "http://maria:****@h"},
        {"cortado em http://maria:abZq7@", "cortado em http://maria:****@"},
        // Bounded by the line and by the next URL.
        {"http://maria:abZq7@h\r\nfulano@exemplo", "http://maria:****@h\r\nfulano@exemplo"},
        {"http://h:81/a e http://u@k", "http://h:81/a e http://u@k"},
        // Without a user, a port and an '@' later on the line: hidden too.
        {"http://h:81/?m=a@b", "http://h:****@b"},
    };
    for (const Caso& c : casos) EXPECT_EQ(platform::OcultarSenhasUrl(c.texto), c.esperado) << c.texto;
    EXPECT_EQ(platform::OcultarSenha("Pr0xyPW!"), "****");
    EXPECT_EQ(platform::OcultarSenha(""), "");
}

}  // namespace
