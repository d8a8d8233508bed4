// Tests of the object-storage client: signature, request bytes on the wire,
// reply handling, content types, region endpoints and the date form.
#include "attachments/TS3Storage.h"
#include "support/ServidorTlsNaoConfiavel.h"
#include "support/VariavelAmbiente.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using anexos::InstanteLocal;
using anexos::RespostaPut;
using anexos::ResultadoPut;
using anexos::TS3Storage;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

const char* NomeResultado(ResultadoPut r) {
    switch (r) {
        case ResultadoPut::Aceito: return "Aceito";
        case ResultadoPut::Recusado: return "Recusado";
        case ResultadoPut::SemResposta: return "SemResposta";
    }
    return "?";
}

using testsupport::VariavelAmbiente;

// A one-connection HTTP server on loopback. It reads one request (headers and
// the body announced by Content-Length), keeps its bytes, then answers as its
// mode says and closes.
class ServidorTeste {
public:
    enum class Modo {
        Responder,          // the scripted reply, then close
        FecharSemResposta,  // close without a byte
        Calar,              // say nothing until the client gives up
    };

    explicit ServidorTeste(Modo modo, std::string resposta = {}) : modo_(modo), resposta_(std::move(resposta)) {
        escuta_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        endereco.sin_port = 0;
        if (escuta_ < 0 || bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
            listen(escuta_, 1) != 0) {
            throw std::runtime_error("servidor de teste: não foi possível escutar");
        }
        socklen_t tamanho = sizeof endereco;
        getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        porta_ = ntohs(endereco.sin_port);
        thread_ = std::thread([this] { Atender(); });
    }

    ~ServidorTeste() {
        if (thread_.joinable()) thread_.join();
        close(escuta_);
    }

    std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(porta_); }
    int Porta() const { return porta_; }

    // The bytes of the request received; waits for the exchange to end.
    std::string Requisicao() {
        if (thread_.joinable()) thread_.join();
        return recebido_;
    }

private:
    void Atender() {
        // A safety net against a client that never comes, not a measurement.
        pollfd espera{escuta_, POLLIN, 0};
        if (poll(&espera, 1, 60'000) != 1) return;
        const int conexao = accept(escuta_, nullptr, nullptr);
        if (conexao < 0) return;
        LerRequisicao(conexao);
        if (modo_ == Modo::Responder) {
            size_t enviado = 0;
            while (enviado < resposta_.size()) {
                const ssize_t n = send(conexao, resposta_.data() + enviado, resposta_.size() - enviado, MSG_NOSIGNAL);
                if (n <= 0) break;
                enviado += static_cast<size_t>(n);
            }
        } else if (modo_ == Modo::Calar) {
            char lixo[256];
            while (recv(conexao, lixo, sizeof lixo, 0) > 0) {
            }
        }
        close(conexao);
    }

    void LerRequisicao(int conexao) {
        char bloco[4096];
        size_t fimCabecalhos = std::string::npos;
        size_t esperado = std::string::npos;
        while (esperado == std::string::npos || recebido_.size() < esperado) {
            const ssize_t n = recv(conexao, bloco, sizeof bloco, 0);
            if (n <= 0) return;
            recebido_.append(bloco, static_cast<size_t>(n));
            if (fimCabecalhos == std::string::npos) {
                fimCabecalhos = recebido_.find("\r\n\r\n");
                if (fimCabecalhos != std::string::npos) {
                    size_t corpo = 0;
                    const auto pos = recebido_.find("\r\nContent-Length: ");
                    if (pos != std::string::npos && pos < fimCabecalhos) {
                        corpo = std::stoul(recebido_.substr(pos + 18));
                    }
                    esperado = fimCabecalhos + 4 + corpo;
                }
            }
        }
    }

    Modo modo_;
    std::string resposta_;
    int escuta_ = -1;
    int porta_ = 0;
    std::thread thread_;
    std::string recebido_;
};

std::vector<std::string> Linhas(const std::string& cabecalhos) {
    std::vector<std::string> linhas;
    size_t inicio = 0;
    while (inicio < cabecalhos.size()) {
        const size_t fim = cabecalhos.find("\r\n", inicio);
        linhas.push_back(cabecalhos.substr(inicio, fim - inicio));
        if (fim == std::string::npos) break;
        inicio = fim + 2;
    }
    return linhas;
}

InstanteLocal Instante(year_month_day dia, hours h, minutes m, seconds s, int offsetMinutos) {
    return InstanteLocal{local_days{dia} + h + m + s, offsetMinutos};
}

// --- Signature -----------------------------------------------------------

const char* const kChaveExemplo = "AKIAIOSFODNN7EXAMPLE";
const char* const kSegredoExemplo = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

// The provider's published signature version 2 examples.
TEST(TS3StorageTest, PublishedSignatureExamples) {
    struct Caso {
        const char *verbo, *md5, *tipo, *data, *cauda, *assinatura;
    } casos[] = {
        {"GET", "", "", "Tue, 27 Mar 2007 19:36:42 +0000", "/awsexamplebucket1/photos/puppy.jpg",
         "qgk2+6Sv9/oM7G3qLEjTH1a1l1g="},
        {"PUT", "", "image/jpeg", "Tue, 27 Mar 2007 21:15:45 +0000", "/awsexamplebucket1/photos/puppy.jpg",
         "iqRzw+ileNPu1fhspnRs8nOjjIA="},
        {"GET", "", "", "Tue, 27 Mar 2007 19:36:42 +0000", "/johnsmith/photos/puppy.jpg",
         "bWq2s1WEIj+Ydj0vQ697zp+IXMU="},
        {"PUT", "", "image/jpeg", "Tue, 27 Mar 2007 21:15:45 +0000", "/johnsmith/photos/puppy.jpg",
         "MyyxeRY7whkBe+bq8fHCL/2kKUg="},
        {"PUT", "4gJE4saaMU4BqNR0kLY+lw==", "application/x-download", "Tue, 27 Mar 2007 21:06:08 +0000",
         "x-amz-acl:public-read\n"
         "x-amz-meta-checksumalgorithm:crc32\n"
         "x-amz-meta-filechecksum:0x02661779\n"
         "x-amz-meta-reviewedby:joe@example.com,jane@example.com\n"
         "/static.example.com/db-backup.dat.gz",
         "jtBQa0Aq+DkULFI8qrpwIjGEx0E="},
    };
    TS3Storage cliente(kChaveExemplo, kSegredoExemplo);
    // A second client with other keys must not change what the first signs.
    TS3Storage outro("OUTRACHAVE", "outro-segredo");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cauda);
        EXPECT_EQ(cliente.BuildAuthorization(caso.verbo, caso.md5, caso.tipo, caso.data, caso.cauda),
                  std::string("Authorization: AWS ") + kChaveExemplo + ":" + caso.assinatura);
    }
    EXPECT_NE(outro.BuildAuthorization("GET", "", "", casos[0].data, casos[0].cauda),
              cliente.BuildAuthorization("GET", "", "", casos[0].data, casos[0].cauda));
}

// The signature of an upload against botocore's HmacV1Auth, which builds its
// own string to sign from the method, the URL and the headers.
TEST(TS3StorageTest, SignatureAgreesWithBotocore) {
    if (testsupport::ExecutarComando("python3", {"-c", "import botocore.auth"}) != 0) {
        GTEST_SKIP() << "python3 with botocore is not installed";
    }
    static const char* const kScript = R"PY(
import sys
from botocore.auth import HmacV1Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

class DataFixa(HmacV1Auth):
    def __init__(self, credenciais, data):
        super().__init__(credenciais)
        self.data = data
    def _get_date(self):
        return self.data

for linha in sys.stdin.read().split('\n'):
    if not linha:
        continue
    chave, segredo, bucket, objeto, tipo, data = linha.split('\t')
    pedido = AWSRequest(method='PUT', url='https://s3.amazonaws.com/' + bucket + '/' + objeto,
                        headers={'Content-Type': tipo, 'x-amz-acl': 'bucket-owner-full-control'})
    DataFixa(Credentials(chave, segredo), data).add_auth(pedido)
    print('Authorization: ' + pedido.headers['Authorization'])
)PY";

    std::mt19937 gerador(20251208);
    auto texto = [&](const std::string& alfabeto, int minimo, int maximo) {
        std::string t(std::uniform_int_distribution<int>(minimo, maximo)(gerador), ' ');
        for (char& c : t) c = alfabeto[std::uniform_int_distribution<size_t>(0, alfabeto.size() - 1)(gerador)];
        return t;
    };
    const std::string maiusculasDigitos = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string letras = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string imprimiveis;
    for (char c = 0x20; c < 0x7f; ++c) imprimiveis += c;
    const char* extensoes[] = {".pdf", ".PDF", ".jpg", ".txt", ".docx", ".cdf", ".tiff", ".msg", ".zip", ""};

    struct Caso {
        std::string chave, segredo, bucket, objeto, tipo, data;
    };
    std::vector<Caso> casos;
    for (int i = 0; i < 60; ++i) {
        Caso c;
        c.chave = "AKIA" + texto(maiusculasDigitos, 16, 16);
        // Up to 120 bytes: longer than the 64-byte block, the key is hashed first.
        c.segredo = texto(imprimiveis, 1, 120);
        c.bucket = "veltrax-" + texto("abcdefghijklmnopqrstuvwxyz0123456789-", 3, 20);
        c.objeto = std::to_string(i) + "/" + texto(letras, 1, 12) + "_IMAGENS/" + texto(letras + "-_", 1, 30) +
                   extensoes[i % std::size(extensoes)];
        c.tipo = TS3Storage::GetContentType(c.objeto);
        const auto dia = sys_days{2000y / January / 1} + days{std::uniform_int_distribution<int>(0, 20000)(gerador)};
        c.data = TS3Storage::FormatarData(InstanteLocal{
            local_days{dia.time_since_epoch()} + seconds{std::uniform_int_distribution<int>(0, 86399)(gerador)},
            std::uniform_int_distribution<int>(-720, 840)(gerador)});
        casos.push_back(c);
    }

    std::string entrada;
    for (const auto& c : casos) {
        entrada += c.chave + "\t" + c.segredo + "\t" + c.bucket + "\t" + c.objeto + "\t" + c.tipo + "\t" + c.data + "\n";
    }
    QProcess python;
    python.start("python3", {"-c", kScript});
    ASSERT_TRUE(python.waitForStarted(-1));
    python.write(entrada.data(), static_cast<qint64>(entrada.size()));
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(-1));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::istringstream saida(python.readAllStandardOutput().toStdString());

    for (const auto& c : casos) {
        SCOPED_TRACE(c.segredo + " | " + c.objeto + " | " + c.data);
        std::string esperado;
        ASSERT_TRUE(std::getline(saida, esperado));
        TS3Storage cliente(c.chave, c.segredo);
        EXPECT_EQ(cliente.BuildAuthorization("PUT", "", c.tipo, c.data,
                                             "x-amz-acl:bucket-owner-full-control\n/" + c.bucket + "/" + c.objeto),
                  esperado);
    }
}

// --- The request on the wire ----------------------------------------------

TEST(TS3StorageTest, RequestBytesOnTheWire) {
    ServidorTeste servidor(ServidorTeste::Modo::Responder, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    VariavelAmbiente endpoint(TS3Storage::kVariavelEndpoint, servidor.Endpoint());
    // A proxy from the environment must not be used.
    VariavelAmbiente proxy("http_proxy", "http://127.0.0.1:9");
    VariavelAmbiente proxyTodos("ALL_PROXY", "http://127.0.0.1:9");

    // Binary content, with CR LF, NUL and a high byte inside.
    const std::string corpo = std::string("%PDF-1.4\r\n\0\xff", 12) + std::string(70000, 'x') + "fim";
    TS3Storage cliente("AKIAVELTRAXTESTE0001", "segredo/DeTeste+0123456789abcdefABCDEF");
    cliente.DefinirRelogio([] { return Instante(2025y / December / 8, 9h, 5min, 7s, -180); });
    const RespostaPut resposta =
        cliente.PutObject("veltrax-anexos-dev", "123/DOC_IMAGENS/apolice_7.pdf", corpo, "us-east-1");
    EXPECT_EQ(resposta.resultado, ResultadoPut::Aceito) << resposta.motivo;

    const std::string requisicao = servidor.Requisicao();
    const size_t fimCabecalhos = requisicao.find("\r\n\r\n");
    ASSERT_NE(fimCabecalhos, std::string::npos) << requisicao;
    const std::vector<std::string> linhas = Linhas(requisicao.substr(0, fimCabecalhos));
    ASSERT_EQ(linhas.size(), 8u) << requisicao.substr(0, fimCabecalhos);

    EXPECT_EQ(linhas[0], "PUT /veltrax-anexos-dev/123/DOC_IMAGENS/apolice_7.pdf HTTP/1.0");
    EXPECT_EQ(linhas[1], "Host: 127.0.0.1:" + std::to_string(servidor.Porta()));
    EXPECT_EQ(linhas[2].rfind("User-Agent: ", 0), 0u) << linhas[2];
    EXPECT_GT(linhas[2].size(), std::string("User-Agent: ").size());
    EXPECT_EQ(linhas[3], "Content-Type: application/pdf");
    EXPECT_EQ(linhas[4], "Content-Length: " + std::to_string(corpo.size()));
    EXPECT_EQ(linhas[5], "Date: Mon, 8 Dec 2025 09:05:07 -0300");
    EXPECT_EQ(linhas[6], "x-amz-acl:bucket-owner-full-control");
    // Computed apart with Python's hmac over the string to sign
    // "PUT\n\napplication/pdf\n<date>\nx-amz-acl:bucket-owner-full-control\n<resource>".
    EXPECT_EQ(linhas[7], "Authorization: AWS AKIAVELTRAXTESTE0001:8Qmo9egkMeYyGUs/K6jpFCXL95I=");
    EXPECT_TRUE(requisicao.substr(fimCabecalhos + 4) == corpo) << "body differs";
}

TEST(TS3StorageTest, RequestUrl) {
    {
        VariavelAmbiente semEndpoint(TS3Storage::kVariavelEndpoint, std::nullopt);
        EXPECT_EQ(TS3Storage::UrlRequisicao("veltrax-anexos-dev", "1/A/x.txt", "us-east-1"),
                  "https://s3.amazonaws.com/veltrax-anexos-dev/1/A/x.txt");
        EXPECT_EQ(TS3Storage::UrlRequisicao("b", "k", "sa-east-1"), "https://s3.sa-east-1.amazonaws.com/b/k");
        EXPECT_EQ(TS3Storage::UrlRequisicao("b", "k", "eu-west-1"), "");
    }
    {
        VariavelAmbiente vazio(TS3Storage::kVariavelEndpoint, "");
        EXPECT_EQ(TS3Storage::UrlRequisicao("b", "k", "us-east-1"), "https://s3.amazonaws.com/b/k");
    }
    {
        VariavelAmbiente local(TS3Storage::kVariavelEndpoint, "http://127.0.0.1:4569/");
        EXPECT_EQ(TS3Storage::UrlRequisicao("veltrax-anexos-dev", "1/A/x.txt", "us-east-1"),
                  "http://127.0.0.1:4569/veltrax-anexos-dev/1/A/x.txt");
        EXPECT_EQ(TS3Storage::UrlRequisicao("b", "k", "eu-west-1"), "");
    }
}

// --- Reply handling ----------------------------------------------------------

TEST(TS3StorageTest, ReplyDecidesTheResult) {
    struct Caso {
        const char* nome;
        ServidorTeste::Modo modo;
        std::string resposta;
        ResultadoPut esperado;
    } casos[] = {
        {"200 OK", ServidorTeste::Modo::Responder,
         "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nignorado", ResultadoPut::Aceito},
        {"reason in lower case", ServidorTeste::Modo::Responder, "HTTP/1.1 200 ok\r\n\r\n", ResultadoPut::Aceito},
        {"status code not looked at", ServidorTeste::Modo::Responder, "HTTP/1.0 500 Ok\r\n\r\n",
         ResultadoPut::Aceito},
        {"403 Forbidden", ServidorTeste::Modo::Responder,
         "HTTP/1.1 403 Forbidden\r\nContent-Type: application/xml\r\n\r\n"
         "<Error><Code>SignatureDoesNotMatch</Code></Error>",
         ResultadoPut::Recusado},
        {"200 with another phrase", ServidorTeste::Modo::Responder, "HTTP/1.1 200 Created\r\n\r\n",
         ResultadoPut::Recusado},
        {"phrase beginning with OK", ServidorTeste::Modo::Responder, "HTTP/1.1 200 OKAY\r\n\r\n",
         ResultadoPut::Recusado},
        {"200 without phrase", ServidorTeste::Modo::Responder, "HTTP/1.1 200 \r\n\r\n", ResultadoPut::Recusado},
        {"closed without reply", ServidorTeste::Modo::FecharSemResposta, "", ResultadoPut::SemResposta},
        {"no answer within the time-out", ServidorTeste::Modo::Calar, "", ResultadoPut::SemResposta},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ServidorTeste servidor(caso.modo, caso.resposta);
        VariavelAmbiente endpoint(TS3Storage::kVariavelEndpoint, servidor.Endpoint());
        TS3Storage cliente("AKIAVELTRAXTESTE0001", "segredo");
        cliente.DefinirTempoLimite(1s);
        const RespostaPut resposta = cliente.PutObject("veltrax-anexos-dev", "1/A/x.txt", "conteudo", "us-east-1");
        EXPECT_EQ(NomeResultado(resposta.resultado), std::string(NomeResultado(caso.esperado))) << resposta.motivo;
        EXPECT_FALSE(resposta.motivo.empty());
        if (caso.esperado != ResultadoPut::SemResposta) {
            EXPECT_EQ(resposta.motivo, caso.resposta.substr(0, caso.resposta.find("\r\n")));
        }
        // The whole request reached the server before it answered.
        EXPECT_NE(servidor.Requisicao().find("\r\n\r\nconteudo"), std::string::npos);
    }
}

TEST(TS3StorageTest, TransportFailuresAreNotRefusals) {
    // A port that was just in use and is now closed: nothing listens there.
    int portaLivre = 0;
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
        socklen_t tamanho = sizeof endereco;
        getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        portaLivre = ntohs(endereco.sin_port);
        close(s);
    }
    // A name with a label over 63 characters is refused by the resolver
    // before it asks any name server: the case stays on this machine.
    const std::string nomeSemResolucao = std::string(64, 'n') + ".invalid";
    struct Caso {
        const char* nome;
        std::optional<std::string> endpoint;
        const char* regiao;
    } casos[] = {
        {"nothing listening", "http://127.0.0.1:" + std::to_string(portaLivre), "us-east-1"},
        {"name not resolved", "http://" + nomeSemResolucao, "us-east-1"},
        {"unlisted region", std::nullopt, "eu-west-1"},
        {"unlisted region with a local endpoint", "http://127.0.0.1:" + std::to_string(portaLivre), "eu-west-1"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        VariavelAmbiente endpoint(TS3Storage::kVariavelEndpoint, caso.endpoint);
        TS3Storage cliente("AKIAVELTRAXTESTE0001", "segredo");
        cliente.DefinirTempoLimite(5s);
        const RespostaPut resposta = cliente.PutObject("veltrax-anexos-dev", "1/A/x.txt", "conteudo", caso.regiao);
        EXPECT_EQ(NomeResultado(resposta.resultado), std::string("SemResposta")) << resposta.motivo;
        EXPECT_FALSE(resposta.motivo.empty());
    }
}

// The server's certificate is verified: a self-signed one ends the exchange
// before any request is sent.
TEST(TS3StorageTest, UntrustedCertificateIsNoAnswer) {
    testsupport::ServidorTlsNaoConfiavel servidor;
    if (!servidor.falha().empty()) GTEST_SKIP() << servidor.falha();
    VariavelAmbiente endpoint(TS3Storage::kVariavelEndpoint, servidor.endereco());
    TS3Storage cliente("AKIAVELTRAXTESTE0001", "segredo");
    cliente.DefinirTempoLimite(5s);
    const RespostaPut resposta = cliente.PutObject("veltrax-anexos-dev", "1/A/x.txt", "conteudo", "us-east-1");

    EXPECT_EQ(NomeResultado(resposta.resultado), std::string("SemResposta")) << resposta.motivo;
    EXPECT_NE(resposta.motivo.find("certificate"), std::string::npos) << resposta.motivo;
}

// --- Content types and regions -------------------------------------------------

TEST(TS3StorageTest, ContentTypeOfTheKey) {
    struct Caso {
        const char *chave, *tipo;
    } casos[] = {
        {"123/DOC_IMAGENS/apolice.pdf", "application/pdf"},
        {"123/DOC_IMAGENS/apolice.PDF", "application/pdf"},
        {"1/A/dados.cdf", "application/x-cdf"},
        {"1/A/dados.nc", "application/x-netcdf"},
        {"1/A/carta.docx", "application/octet-stream"},
        {"1/A/planilha.xlsx", "application/octet-stream"},
        {"1/A/semponto", "application/octet-stream"},
        {"1/A.B/semponto", "application/octet-stream"},
        {"1/A/termina.", "application/octet-stream"},
        {"1/A/foto.JPEG", "image/jpeg"},
        {"1/A/foto.jfif", "image/pipeg"},
        {"1/A/certificado.pko", "application/ynd.ms-pkipko"},
        {"1/A/script.js", "application/x-javascript"},
        {"1/A/copia.tar.gz", "application/x-gzip"},
        {"1/A/email.msg", "application/vnd.ms-outlook"},
        {"1/A/x.txt", "text/plain"},
        {"1/A/x.c", "text/plain"},
        {"1/A/pagina.Html", "text/html"},
        {"1/A/arquivo.mht", "message/rfc822"},
        {"1/A/video.mpv2", "video/mpeg"},
        {"1/A/mundo.xof", "x-world/x-vrml"},
        {"1/A/programa.exe", "application/octet-stream"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(TS3Storage::GetContentType(caso.chave), caso.tipo) << caso.chave;
    }
}

// Every listed extension has its own type; only the six listed as binary
// fall back to application/octet-stream.
TEST(TS3StorageTest, EveryListedExtensionHasAType) {
    std::istringstream lista(
        ".evy .fif .spl .hta .acx .hqx .doc .dot .bin .class .dms .exe .lha .lzh .oda .axs .pdf .prf .p10 .crl "
        ".ai .eps .ps .rtf .setpay .setreg .xla .xlc .xlm .xls .xlt .xlw .msg .sst .cat .stl .pot .pps .ppt .mpp "
        ".wcm .wdb .wks .wps .hlp .bcpio .cdf .z .tgz .cpio .csh .dcr .dir .dxr .dvi .gtar .gz .hdf .ins .isp "
        ".iii .js .latex .mdb .crd .clp .dll .m13 .m14 .mvb .wmf .mny .pub .scd .trm .wri .nc .pma .pmc .pml "
        ".pmr .pmw .p12 .pfx .p7b .spc .p7r .p7c .p7m .p7s .sh .shar .swf .sit .sv4cpio .sv4crc .tar .tcl .tex "
        ".texi .texinfo .roff .t .tr .man .me .ms .ustar .src .cer .crt .der .pko .zip .au .snd .mid .rmi .mp3 "
        ".aif .aifc .aiff .m3u .ra .ram .wav .bmp .cod .gif .ief .jpe .jpeg .jpg .jfif .svg .tif .tiff .ras "
        ".cmx .ico .png .pnm .pbm .pgm .ppm .rgb .xbm .xpm .xwd .mht .mhtml .nws .css .323 .htm .html .stm .uls "
        ".bas .c .h .txt .rtx .sct .tsv .htt .htc .etx .vcf .mp2 .mpa .mpe .mpeg .mpg .mpv2 .mp4 .mov .qt .lsf "
        ".lsx .asf .asr .asx .avi .movie .flr .vrml .wrl .wrz .xaf .xof");
    const std::string binarias = " .bin .class .dms .exe .lha .lzh ";
    int quantas = 0;
    for (std::string extensao; lista >> extensao; ++quantas) {
        const std::string tipo = TS3Storage::GetContentType("1/A/arquivo" + extensao);
        if (binarias.find(" " + extensao + " ") != std::string::npos) {
            EXPECT_EQ(tipo, "application/octet-stream") << extensao;
        } else {
            EXPECT_NE(tipo, "application/octet-stream") << extensao;
        }
        const auto barra = tipo.find('/');
        EXPECT_TRUE(barra != std::string::npos && barra > 0 && barra + 1 < tipo.size()) << extensao << ": " << tipo;
    }
    EXPECT_EQ(quantas, 191);
}

TEST(TS3StorageTest, RegionEndpoints) {
    struct Caso {
        const char *regiao, *host;
    } casos[] = {
        {"us-east-1", "s3.amazonaws.com"},
        {"us-west-2", "s3.us-west-2.amazonaws.com"},
        {"us-west-1", "s3.us-west-1.amazonaws.com"},
        {"ap-southeast-1", "s3.ap-southeast-1.amazonaws.com"},
        {"ap-southeast-2", "s3.ap-southeast-2.amazonaws.com"},
        {"ap-northeast-1", "s3.ap-northeast-1.amazonaws.com"},
        {"sa-east-1", "s3.sa-east-1.amazonaws.com"},
        {"eu-west-1", ""},
        {"US-EAST-1", ""},
        {"", ""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(TS3Storage::GetRegionEndpoint(caso.regiao), caso.host) << caso.regiao;
    }
}

// --- Date form -------------------------------------------------------------------

TEST(TS3StorageTest, DateForm) {
    struct Caso {
        InstanteLocal instante;
        const char* texto;
    } casos[] = {
        {Instante(2025y / December / 8, 9h, 5min, 7s, -180), "Mon, 8 Dec 2025 09:05:07 -0300"},
        {Instante(2024y / March / 1, 0h, 0min, 0s, 0), "Fri, 1 Mar 2024 00:00:00 +0000"},
        {Instante(2026y / February / 1, 23h, 59min, 59s, 330), "Sun, 1 Feb 2026 23:59:59 +0530"},
        {Instante(2025y / January / 2, 12h, 0min, 9s, -570), "Thu, 2 Jan 2025 12:00:09 -0930"},
        {Instante(2024y / February / 29, 7h, 30min, 0s, 765), "Thu, 29 Feb 2024 07:30:00 +1245"},
        {Instante(2025y / June / 3, 18h, 1min, 2s, -30), "Tue, 3 Jun 2025 18:01:02 -0030"},
        {Instante(2025y / October / 4, 1h, 2min, 3s, 840), "Sat, 4 Oct 2025 01:02:03 +1400"},
        {Instante(2000y / January / 1, 0h, 0min, 0s, -720), "Sat, 1 Jan 2000 00:00:00 -1200"},
        {Instante(2025y / September / 10, 10h, 10min, 10s, 60), "Wed, 10 Sep 2025 10:10:10 +0100"},
        {Instante(2025y / November / 30, 23h, 59min, 59s, -60), "Sun, 30 Nov 2025 23:59:59 -0100"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(TS3Storage::FormatarData(caso.instante), caso.texto);
    }
}

// The offset of the current local time follows the time zone, east positive.
TEST(TS3StorageTest, CurrentOffsetFollowsTheTimeZone) {
    struct Caso {
        const char* tz;
        int offsetMinutos;
    } casos[] = {
        {"UTC0", 0},
        {"BRT3", -180},
        {"IST-5:30", 330},
        {"MART9:30", -570},
    };
    for (const auto& caso : casos) {
        VariavelAmbiente tz("TZ", caso.tz);
        tzset();
        const auto antes = floor<seconds>(system_clock::now()).time_since_epoch();
        const InstanteLocal agora = TS3Storage::AgoraLocal();
        const auto depois = ceil<seconds>(system_clock::now()).time_since_epoch();
        EXPECT_EQ(agora.offsetMinutos, caso.offsetMinutos) << caso.tz;
        // The local time less the offset is the UTC moment of the call.
        const auto utc = agora.horario.time_since_epoch() - minutes{agora.offsetMinutos};
        EXPECT_LE(antes, utc) << caso.tz;
        EXPECT_LE(utc, depois) << caso.tz;
    }
    tzset();
}

}  // namespace
