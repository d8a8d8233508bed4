// The test-only Firebird 3 client for Windows (fbclient.dll, built by
// scripts/dependencias-windows.sh from Debian's source): loaded the way the
// program loads a client (LoadLibraryW, fb_get_master_interface), it must
// need nothing but Windows' own DLLs, reach a Debian Firebird 3 server with
// the server's default settings (Srp, wire encryption required), and bring
// text with accents and error messages through whole.
//
// The server cases run when VELTRAX_TEST_FB_SERVER names a server (as in the
// Linux suite; scripts/start-firebird-server.sh starts one on localhost). The
// test database is made by the server in its /tmp and dropped at the end.
//
// Built by hand (from the tree's root) until the Windows test project takes
// it; fbclient.dll must sit beside the program, with no firebird.conf there
// (the client would read it; the cases expect its defaults):
//   conjunto=$(VELTRAX_DEPENDENCIAS_SOMENTE=firebird bash scripts/dependencias-windows.sh | tail -n 1)
//   mkdir -p /tmp/cliente-firebird && cp "$conjunto/firebird/bin/fbclient.dll" /tmp/cliente-firebird/
//   G=/usr/src/googletest/googletest
//   x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -static -I"$conjunto/firebird/include" -I$G/include -I$G
//     tests/windows/ClienteFirebirdTest.cpp $G/src/gtest-all.cc $G/src/gtest_main.cc
//     -o /tmp/cliente-firebird/ClienteFirebirdTest.exe            (one command line)
//   bash scripts/start-firebird-server.sh
//   export WINEPREFIX=/tmp/wine-fb WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
//   /usr/lib/wine/wine64 wineboot --init
//   VELTRAX_TEST_FB_SERVER=localhost /usr/lib/wine/wine64 /tmp/cliente-firebird/ClienteFirebirdTest.exe
#include <windows.h>

#include <gtest/gtest.h>

#include <firebird/Interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Firebird::FbException;
using Firebird::IAttachment;
using Firebird::IMaster;
using Firebird::IMessageMetadata;
using Firebird::IStatement;
using Firebird::ITransaction;
using Firebird::IXpbBuilder;
using Firebird::ThrowStatusWrapper;

// --- The DLL -------------------------------------------------------------------

struct Cliente {
    HMODULE dll = nullptr;
    IMaster* master = nullptr;
    std::string erro;  // why it could not be loaded
};

std::wstring pastaDoPrograma() {
    wchar_t caminho[MAX_PATH * 4];
    const DWORD n = ::GetModuleFileNameW(nullptr, caminho, static_cast<DWORD>(std::size(caminho)));
    std::wstring pasta(caminho, n);
    return pasta.substr(0, pasta.find_last_of(L"\\/") + 1);
}

std::string estreito(const std::wstring& texto) {
    std::string s;
    for (wchar_t c : texto) s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
}

// The client beside the program, loaded once for the whole run.
const Cliente& cliente() {
    static const Cliente carregado = [] {
        Cliente c;
        const std::wstring caminho = pastaDoPrograma() + L"fbclient.dll";
        c.dll = ::LoadLibraryW(caminho.c_str());
        if (!c.dll) {
            c.erro = "LoadLibraryW(" + estreito(caminho) + ") failed, error " + std::to_string(::GetLastError());
            return c;
        }
        using Entrada = IMaster* (*)();
        auto entrada = reinterpret_cast<Entrada>(
            reinterpret_cast<void*>(::GetProcAddress(c.dll, "fb_get_master_interface")));
        if (!entrada) {
            c.erro = "fbclient.dll has no fb_get_master_interface";
            return c;
        }
        c.master = entrada();
        if (!c.master) c.erro = "fb_get_master_interface returned no master interface";
        return c;
    }();
    return carregado;
}

#define EXIGIR_CLIENTE() ASSERT_NE(cliente().master, nullptr) << cliente().erro

// The names of the DLLs a loaded module imports, from its import directory.
std::vector<std::string> importacoes(HMODULE modulo) {
    const auto* base = reinterpret_cast<const unsigned char*>(modulo);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> nomes;
    if (!dir.VirtualAddress) return nomes;
    for (const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d)
        nomes.emplace_back(reinterpret_cast<const char*>(base + d->Name));
    return nomes;
}

std::wstring minusculas(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

TEST(ClienteFirebirdDll, CarregaAoLadoDoProgramaComSoDllsDoWindows) {
    EXIGIR_CLIENTE();

    // Firebird 3's Windows client, not some other fbclient.dll found on the
    // way: "WI-V6.3.11.33637 Firebird 3.0" (WI for Windows on Intel; the
    // V6.3 is the API's old numbering, as in Linux's "LI-V6.3...").
    using Versao = void (*)(char*);
    auto versao = reinterpret_cast<Versao>(
        reinterpret_cast<void*>(::GetProcAddress(cliente().dll, "isc_get_client_version")));
    ASSERT_NE(versao, nullptr);
    char texto[256] = {};
    versao(texto);
    const std::string versaoCliente = texto;
    EXPECT_EQ(versaoCliente.rfind("WI-V", 0), 0u) << versaoCliente;
    EXPECT_TRUE(versaoCliente.ends_with(" Firebird 3.0")) << versaoCliente;

    // Every DLL it imports is one of Windows' own, loaded from the system
    // folder: the C++ runtime, winpthread and libtommath are inside it.
    wchar_t sistema[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(sistema, MAX_PATH);
    ASSERT_GT(n, 0u);
    const std::wstring pastaSistema = minusculas(std::wstring(sistema, n)) + L"\\";

    const std::vector<std::string> nomes = importacoes(cliente().dll);
    bool kernel32 = false, ws2_32 = false;
    for (const std::string& nome : nomes) {
        SCOPED_TRACE(nome);
        const std::wstring largo(nome.begin(), nome.end());
        kernel32 = kernel32 || minusculas(largo) == L"kernel32.dll";
        ws2_32 = ws2_32 || minusculas(largo) == L"ws2_32.dll";
        HMODULE importada = ::GetModuleHandleA(nome.c_str());
        ASSERT_NE(importada, nullptr);
        wchar_t caminho[MAX_PATH * 4];
        const DWORD m = ::GetModuleFileNameW(importada, caminho, static_cast<DWORD>(std::size(caminho)));
        const std::wstring arquivo = minusculas(std::wstring(caminho, m));
        EXPECT_EQ(arquivo.rfind(pastaSistema, 0), 0u) << "loaded from " << estreito(arquivo);
    }
    // The import directory was read at all: the client's sockets and kernel.
    EXPECT_TRUE(kernel32);
    EXPECT_TRUE(ws2_32);
}

// --- The server ------------------------------------------------------------------

const char* const kUsuario = "LUMETRA";
const char* const kSenha = "604917382";

std::optional<std::string> servidor() {
    const char* s = std::getenv("VELTRAX_TEST_FB_SERVER");
    if (!s || !*s) return std::nullopt;
    return std::string(s);
}

// formatStatus's text of a failed call, as the program writes it to its log.
std::string textoDoErro(const FbException& e) {
    char texto[2048];
    cliente().master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
    return texto;
}

// The error codes of a failed call (the isc_arg_gds entries of its vector).
std::vector<intptr_t> codigosDoErro(const FbException& e) {
    std::vector<intptr_t> codigos;
    for (const intptr_t* v = e.getStatus()->getErrors(); v[0] != isc_arg_end;) {
        if (v[0] == isc_arg_gds) codigos.push_back(v[1]);
        v += v[0] == isc_arg_cstring ? 3 : 2;
    }
    return codigos;
}

// One connection through the loaded client, with its status wrapper.
class Conexao {
public:
    Conexao(const std::string& banco, const char* conjunto, const char* senha = kSenha, bool criar = false)
        : status_(cliente().master->getStatus()) {
        IXpbBuilder* dpb = cliente().master->getUtilInterface()->getXpbBuilder(&status_, IXpbBuilder::DPB, nullptr, 0);
        try {
            dpb->insertString(&status_, isc_dpb_user_name, kUsuario);
            dpb->insertString(&status_, isc_dpb_password, senha);
            dpb->insertString(&status_, isc_dpb_lc_ctype, conjunto);
            if (criar) dpb->insertString(&status_, isc_dpb_set_db_charset, "UTF8");
            Firebird::IProvider* provedor = cliente().master->getDispatcher();
            const unsigned tamanho = dpb->getBufferLength(&status_);
            const unsigned char* dados = dpb->getBuffer(&status_);
            att_ = criar ? provedor->createDatabase(&status_, banco.c_str(), tamanho, dados)
                         : provedor->attachDatabase(&status_, banco.c_str(), tamanho, dados);
            provedor->release();
        } catch (...) {
            dpb->dispose();
            status_.dispose();
            throw;
        }
        dpb->dispose();
    }

    ~Conexao() {
        try {
            if (tra_) tra_->rollback(&status_);
            if (att_) att_->detach(&status_);
        } catch (const FbException&) {
        }
        status_.dispose();
    }

    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Drops the database; the attachment goes with it.
    void apagarBanco() {
        if (tra_) tra_->rollback(&status_);
        tra_ = nullptr;
        att_->dropDatabase(&status_);
        att_ = nullptr;
    }

    ITransaction* transacao() {
        if (!tra_) tra_ = att_->startTransaction(&status_, 0, nullptr);
        return tra_;
    }

    void commit() {
        if (tra_) tra_->commit(&status_);
        tra_ = nullptr;
    }

    void ddl(const char* sql) {
        att_->execute(&status_, transacao(), 0, sql, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        commit();
    }

    // Runs sql with its parameters given as text (in the connection's
    // character set) and returns the first row as text, SQL's null as
    // nullopt (an empty row when there is none).
    std::vector<std::optional<std::string>> linha(const char* sql, const std::vector<std::string>& parametros = {}) {
        IStatement* st = att_->prepare(&status_, transacao(), 0, sql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        std::vector<std::optional<std::string>> valores;
        try {
            std::vector<unsigned char> entrada;
            IMessageMetadata* entradaMeta = st->getInputMetadata(&status_);
            preencher(entradaMeta, entrada, parametros);
            IMessageMetadata* saidaMeta = st->getOutputMetadata(&status_);
            std::vector<unsigned char> saida(saidaMeta->getMessageLength(&status_));
            if (saidaMeta->getCount(&status_) == 0) {
                st->execute(&status_, transacao(), entradaMeta, entrada.data(), nullptr, nullptr);
            } else {
                Firebird::IResultSet* cursor =
                    st->openCursor(&status_, transacao(), entradaMeta, entrada.data(), saidaMeta, 0);
                if (cursor->fetchNext(&status_, saida.data()) == Firebird::IStatus::RESULT_OK) valores = ler(saidaMeta, saida);
                cursor->close(&status_);
            }
            entradaMeta->release();
            saidaMeta->release();
        } catch (...) {
            st->release();
            throw;
        }
        st->free(&status_);
        return valores;
    }

    std::string texto(const char* sql, const std::vector<std::string>& parametros = {}) {
        auto valores = linha(sql, parametros);
        if (valores.empty() || !valores[0]) throw std::runtime_error(std::string("no value from ") + sql);
        return *valores[0];
    }

private:
    void preencher(IMessageMetadata* meta, std::vector<unsigned char>& buffer, const std::vector<std::string>& parametros) {
        buffer.assign(meta->getMessageLength(&status_), 0);
        if (meta->getCount(&status_) != parametros.size()) throw std::runtime_error("wrong number of parameters");
        for (unsigned i = 0; i < parametros.size(); ++i) {
            if (meta->getType(&status_, i) != SQL_VARYING || parametros[i].size() > meta->getLength(&status_, i))
                throw std::runtime_error("a parameter that is not a VARCHAR long enough");
            unsigned char* campo = buffer.data() + meta->getOffset(&status_, i);
            const auto tamanho = static_cast<uint16_t>(parametros[i].size());
            std::memcpy(campo, &tamanho, sizeof tamanho);
            std::memcpy(campo + sizeof tamanho, parametros[i].data(), tamanho);
            const int16_t naoNulo = 0;
            std::memcpy(buffer.data() + meta->getNullOffset(&status_, i), &naoNulo, sizeof naoNulo);
        }
    }

    std::vector<std::optional<std::string>> ler(IMessageMetadata* meta, const std::vector<unsigned char>& buffer) {
        std::vector<std::optional<std::string>> valores;
        for (unsigned i = 0; i < meta->getCount(&status_); ++i) {
            int16_t nulo;
            std::memcpy(&nulo, buffer.data() + meta->getNullOffset(&status_, i), sizeof nulo);
            if (nulo) {
                valores.emplace_back(std::nullopt);
                continue;
            }
            const unsigned char* campo = buffer.data() + meta->getOffset(&status_, i);
            switch (meta->getType(&status_, i)) {
            case SQL_VARYING: {
                uint16_t tamanho;
                std::memcpy(&tamanho, campo, sizeof tamanho);
                valores.emplace_back(std::string(reinterpret_cast<const char*>(campo) + sizeof tamanho, tamanho));
                break;
            }
            case SQL_TEXT:
                valores.emplace_back(std::string(reinterpret_cast<const char*>(campo), meta->getLength(&status_, i)));
                break;
            case SQL_SHORT: { int16_t v; std::memcpy(&v, campo, sizeof v); valores.emplace_back(std::to_string(v)); break; }
            case SQL_LONG: { int32_t v; std::memcpy(&v, campo, sizeof v); valores.emplace_back(std::to_string(v)); break; }
            case SQL_INT64: { int64_t v; std::memcpy(&v, campo, sizeof v); valores.emplace_back(std::to_string(v)); break; }
            default:
                throw std::runtime_error("a column of a type this test does not read");
            }
        }
        return valores;
    }

    ThrowStatusWrapper status_;
    IAttachment* att_ = nullptr;
    ITransaction* tra_ = nullptr;
};

// Text with accents, in UTF-8 and in Windows-1252 (the host databases'
// character set): Portuguese letters, and the euro sign and the em dash,
// which take three bytes in UTF-8 and sit in 1252's 0x80-0x9F range.
const std::string kAcentosUtf8 = "Ação, coração e pêssego: Ãé íõ ü ÇÁ — 15 €";
const std::string kAcentosMaiusculasUtf8 = "AÇÃO, CORAÇÃO E PÊSSEGO: ÃÉ ÍÕ Ü ÇÁ — 15 €";
const std::string kAcentos1252 =
    "A\xE7\xE3o, cora\xE7\xE3o e p\xEAssego: \xC3\xE9 \xED\xF5 \xFC \xC7\xC1 \x97 15 \x80";
const char* const kMensagemExcecao = "Cliente não encontrado: código inválido";

// One database for the whole suite, made through the server and dropped at
// the end; each case opens its own connections to it.
class ClienteFirebirdServidor : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!servidor() || !cliente().master) return;
        banco_ = *servidor() + ":/tmp/veltrax-cliente-firebird-" + std::to_string(::GetCurrentProcessId()) + "-" +
                 std::to_string(::GetTickCount64()) + ".fdb";
        try {
            Conexao c(banco_, "UTF8", kSenha, true);
            c.ddl("CREATE TABLE TEXTOS (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(100) CHARACTER SET UTF8)");
            c.ddl((std::string("CREATE EXCEPTION E_CLIENTE '") + kMensagemExcecao + "'").c_str());
            criado_ = true;
        } catch (const FbException& e) {
            erroCriacao_ = textoDoErro(e);
        }
    }

    static void TearDownTestSuite() {
        if (!criado_) return;
        try {
            Conexao c(banco_, "UTF8");
            c.apagarBanco();
        } catch (const FbException& e) {
            std::cerr << "the test database " << banco_ << " could not be dropped: " << textoDoErro(e) << "\n";
        }
    }

    void SetUp() override {
        if (!servidor()) GTEST_SKIP() << "no Firebird server (set VELTRAX_TEST_FB_SERVER)";
        EXIGIR_CLIENTE();
        ASSERT_TRUE(criado_) << "the test database " << banco_ << " could not be made: " << erroCriacao_;
    }

    static inline std::string banco_;
    static inline bool criado_ = false;
    static inline std::string erroCriacao_;
};

TEST_F(ClienteFirebirdServidor, ConectaComSrpECriptografiaNoFio) {
    Conexao c(banco_, "UTF8");
    const auto valores = c.linha(
        "SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL'), RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED'),"
        " TRIM(A.MON$AUTH_METHOD), RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION'), TRIM(A.MON$USER)"
        " FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    ASSERT_EQ(valores.size(), 5u);
    EXPECT_EQ(valores[0].value_or("").rfind("TCPv", 0), 0u) << valores[0].value_or("<null>");
    EXPECT_EQ(valores[1], "TRUE");
    EXPECT_EQ(valores[2].value_or("").rfind("Srp", 0), 0u) << valores[2].value_or("<null>");
    EXPECT_EQ(valores[3].value_or("").rfind("3.0.", 0), 0u) << valores[3].value_or("<null>");
    EXPECT_EQ(valores[4], kUsuario);
}

TEST_F(ClienteFirebirdServidor, TextoUtf8ComAcentosVaiEVoltaInteiro) {
    Conexao c(banco_, "UTF8");
    c.linha("INSERT INTO TEXTOS (ID, TEXTO) VALUES (1, ?)", {kAcentosUtf8});
    c.commit();

    // Stored and read back byte for byte, and the server saw characters,
    // not bytes: its length in characters and its capitals are right.
    const auto valores =
        c.linha("SELECT TEXTO, CHAR_LENGTH(TEXTO), OCTET_LENGTH(TEXTO), UPPER(TEXTO) FROM TEXTOS WHERE ID = 1");
    ASSERT_EQ(valores.size(), 4u);
    EXPECT_EQ(valores[0], kAcentosUtf8);
    const auto caracteres = std::count_if(kAcentosUtf8.begin(), kAcentosUtf8.end(),
                                          [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; });
    EXPECT_EQ(valores[1], std::to_string(caracteres));
    EXPECT_LT(caracteres, static_cast<long>(kAcentosUtf8.size()));
    EXPECT_EQ(valores[2], std::to_string(kAcentosUtf8.size()));
    EXPECT_EQ(valores[3], kAcentosMaiusculasUtf8);

    // In the statement's own text too.
    EXPECT_EQ(c.texto(("SELECT CAST('" + kAcentosUtf8 + "' AS VARCHAR(100)) FROM RDB$DATABASE").c_str()),
              kAcentosUtf8);
}

TEST_F(ClienteFirebirdServidor, TextoWindows1252ConvertidoPeloServidor) {
    {
        Conexao utf8(banco_, "UTF8");
        utf8.linha("UPDATE OR INSERT INTO TEXTOS (ID, TEXTO) VALUES (2, ?)", {kAcentosUtf8});
        utf8.commit();
    }
    {
        // What the program sees on a WIN1252 connection: each letter one byte.
        Conexao win(banco_, "WIN1252");
        EXPECT_EQ(win.texto("SELECT TEXTO FROM TEXTOS WHERE ID = 2"), kAcentos1252);
        win.linha("UPDATE OR INSERT INTO TEXTOS (ID, TEXTO) VALUES (3, ?)", {kAcentos1252});
        win.commit();
    }
    Conexao utf8(banco_, "UTF8");
    EXPECT_EQ(utf8.texto("SELECT TEXTO FROM TEXTOS WHERE ID = 3"), kAcentosUtf8);
}

TEST_F(ClienteFirebirdServidor, ErroDeSqlChegaComTodasAsLinhas) {
    Conexao c(banco_, "UTF8");
    try {
        c.linha("SELECT * FROM TABELA_QUE_NAO_EXISTE");
        FAIL() << "a query on a missing table succeeded";
    } catch (const FbException& e) {
        // The texts come from the client's own message table (no
        // firebird.msg beside it), with the server's arguments.
        EXPECT_EQ(textoDoErro(e),
                  "Dynamic SQL Error\n"
                  "-SQL error code = -204\n"
                  "-Table unknown\n"
                  "-TABELA_QUE_NAO_EXISTE\n"
                  "-At line 1, column 15");
        const auto codigos = codigosDoErro(e);
        ASSERT_FALSE(codigos.empty());
        EXPECT_EQ(codigos.front(), isc_dsql_error);
        EXPECT_NE(std::find(codigos.begin(), codigos.end(), isc_dsql_relation_err), codigos.end());
    }
}

TEST_F(ClienteFirebirdServidor, MensagemDeExcecaoComAcentosChegaInteira) {
    Conexao c(banco_, "UTF8");
    try {
        c.linha("EXECUTE BLOCK AS BEGIN EXCEPTION E_CLIENTE; END");
        FAIL() << "the exception was not raised";
    } catch (const FbException& e) {
        const std::string texto = textoDoErro(e);
        EXPECT_NE(texto.find("-E_CLIENTE\n"), std::string::npos) << texto;
        EXPECT_NE(texto.find(std::string("-") + kMensagemExcecao + "\n"), std::string::npos) << texto;
        const auto codigos = codigosDoErro(e);
        ASSERT_FALSE(codigos.empty());
        EXPECT_EQ(codigos.front(), isc_except);
    }
}

TEST_F(ClienteFirebirdServidor, SenhaErradaERecusadaComAMensagemDoServidor) {
    try {
        Conexao c(banco_, "UTF8", "senha-errada");
        FAIL() << "a wrong password was accepted";
    } catch (const FbException& e) {
        EXPECT_EQ(textoDoErro(e),
                  "Your user name and password are not defined. Ask your database administrator to set up a "
                  "Firebird login.");
        const auto codigos = codigosDoErro(e);
        ASSERT_FALSE(codigos.empty());
        EXPECT_EQ(codigos.front(), isc_login);
    }
}

TEST_F(ClienteFirebirdServidor, ServidorAusenteEUmErroDeRede) {
    // Nothing listens on port 1 of the loopback address.
    try {
        Conexao c("127.0.0.1/1:/tmp/nenhum.fdb", "UTF8");
        FAIL() << "an attachment to a closed port succeeded";
    } catch (const FbException& e) {
        const std::string texto = textoDoErro(e);
        EXPECT_EQ(texto.rfind("Unable to complete network request to host \"127.0.0.1\".\n", 0), 0u) << texto;
        const auto codigos = codigosDoErro(e);
        ASSERT_FALSE(codigos.empty());
        EXPECT_EQ(codigos.front(), isc_network_error);
    }
}

}  // namespace
