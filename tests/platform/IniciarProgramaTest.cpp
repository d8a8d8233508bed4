// What a started program receives from this process: only the handles it
// needs (an independent program none), the system's variables in a replaced
// environment (Windows), and no command script run through the command
// interpreter (Windows).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/AlcaProcesso.h"
#include "platform/ExecutarComLimite.h"
#include "platform/ExecutarPrograma.h"
#ifdef _WIN32
#include "platform/IniciarProcesso_win.h"
#endif
#include "support/TempDir.h"
#include "support/VariavelAmbiente.h"
#include "tests/platform/ProgramaAuxiliar.h"
#include "tests/platform/SobWine.h"

namespace {

using namespace std::chrono_literals;
using testsupport::CaminhoAuxiliar;

// A pipe whose writing end this process holds inheritable, as a program
// that reads this one's output through a pipe (a journal, a shell) leaves it.
class TuboHerdavel {
public:
    TuboHerdavel() {
#ifdef _WIN32
        SECURITY_ATTRIBUTES herdar{sizeof herdar, nullptr, TRUE};
        ::CreatePipe(&leitura_, &escrita_, &herdar, 0);
        ::SetHandleInformation(leitura_, HANDLE_FLAG_INHERIT, 0);
#else
        int fd[2];
        if (::pipe(fd) == 0) {
            leitura_ = fd[0];
            escrita_ = fd[1];
        }
#endif
    }
    ~TuboHerdavel() {
        fecharEscrita();
#ifdef _WIN32
        if (leitura_) ::CloseHandle(leitura_);
#else
        if (leitura_ >= 0) ::close(leitura_);
#endif
    }
    TuboHerdavel(const TuboHerdavel&) = delete;
    TuboHerdavel& operator=(const TuboHerdavel&) = delete;

    bool valido() const {
#ifdef _WIN32
        return leitura_ && escrita_;
#else
        return leitura_ >= 0 && escrita_ >= 0;
#endif
    }
    void fecharEscrita() {
#ifdef _WIN32
        if (escrita_) ::CloseHandle(escrita_);
        escrita_ = nullptr;
#else
        if (escrita_ >= 0) ::close(escrita_);
        escrita_ = -1;
#endif
    }
    // Reads until the pipe ends: every writing end, in any process, closed.
    void aguardarFim() {
        char bloco[64];
#ifdef _WIN32
        DWORD lido = 0;
        while (::ReadFile(leitura_, bloco, sizeof bloco, &lido, nullptr) && lido > 0) {
        }
#else
        while (::read(leitura_, bloco, sizeof bloco) > 0) {
        }
#endif
    }

private:
#ifdef _WIN32
    HANDLE leitura_ = nullptr, escrita_ = nullptr;
#else
    int leitura_ = -1, escrita_ = -1;
#endif
};

// The updater, started to outlive this program, must not keep this
// program's readers waiting: the pipe ends when this process closes its
// end, not when the started program does.
TEST(ProgramaIndependente, ItKeepsNoInheritableHandleOfThisProcess) {
    TuboHerdavel tubo;
    ASSERT_TRUE(tubo.valido());
    int erro = 0;
    const auto id = platform::iniciarProgramaIndependente(CaminhoAuxiliar(), {"dormir", "8000"}, "", &erro);
    ASSERT_TRUE(id) << "errno " << erro;
    platform::AlcaProcesso alca(*id);
    ASSERT_TRUE(alca.valida());
    tubo.fecharEscrita();
    const auto inicio = std::chrono::steady_clock::now();
    tubo.aguardarFim();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
    EXPECT_EQ(alca.aguardarFim(0), 0) << "the program ended early: the pipe's end proves nothing";
    alca.forcarFim();
    alca.aguardarFim(10000);
}

TEST(ProgramaIndependente, AProgramThatCannotStartIsRefusedWithItsReason) {
    int erro = 0;
    EXPECT_FALSE(platform::iniciarProgramaIndependente(CaminhoAuxiliar() + "-nao-existe", {}, "", &erro));
    EXPECT_EQ(erro, ENOENT);
}

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Variable names as the system compares them (without case on Windows).
std::string NomeVariavel(std::string nome) {
    if (kWindows)
        for (char& c : nome)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return nome;
}

// The environment the helper program gets when started with `ambiente`.
std::map<std::string, std::string> AmbienteRecebido(const std::vector<std::string>& ambiente) {
    const auto r = platform::executarComLimite(CaminhoAuxiliar(), {"ambiente"}, ambiente, "", 20s, 1 << 20);
    EXPECT_TRUE(r.terminouNormalmente()) << platform::DescreverFim(r, 20s);
    std::map<std::string, std::string> variaveis;
    std::string linha;
    for (char c : r.saida) {
        if (c == '\r') continue;
        if (c != '\n') {
            linha += c;
            continue;
        }
        const auto igual = linha.find('=', 1);
        variaveis[NomeVariavel(linha.substr(0, igual))] = igual == std::string::npos ? "" : linha.substr(igual + 1);
        linha.clear();
    }
    return variaveis;
}

// A program tried with an environment of the caller's choice (the updater's
// start-up test) gets that environment and nothing else of this process's;
// on Windows also what every program needs there, from this process, unless
// the caller gives its own value (wine adds variables of its own to every
// process, so there the rest is not compared).
TEST(AmbienteDoPrograma, AReplacedEnvironmentIsWhatTheProgramGetsWithTheSystemsVariablesOnWindows) {
    testsupport::VariavelAmbiente deste("VELTRAX_DESTE_PROCESSO", "x");
    const std::vector<std::string> sistema = {"SYSTEMROOT", "WINDIR", "TEMP", "TMP"};
    const std::vector<std::vector<std::string>> casos = {
        {},
        {"VELTRAX_A=1", "VELTRAX_B=dois dois"},
        {"VELTRAX_A=1", "TEMP=C:\\outra", "windir=C:\\Janelas"},
    };
    for (const auto& ambiente : casos) {
        SCOPED_TRACE(ambiente.size());
        std::map<std::string, std::string> esperado;
        for (const auto& v : ambiente) esperado[NomeVariavel(v.substr(0, v.find('=')))] = v.substr(v.find('=') + 1);
        if (kWindows)
            for (const auto& nome : sistema)
                if (!esperado.count(nome) && std::getenv(nome.c_str())) esperado[nome] = std::getenv(nome.c_str());
        const auto recebido = AmbienteRecebido(ambiente);
        if (!testsupport::SobWine()) {
            EXPECT_EQ(recebido, esperado);
            continue;
        }
        for (const auto& [nome, valor] : esperado) {
            const auto v = recebido.find(nome);
            EXPECT_TRUE(v != recebido.end() && v->second == valor) << nome;
        }
        EXPECT_EQ(recebido.count("VELTRAX_DESTE_PROCESSO"), 0u);
    }
}

#ifdef _WIN32
TEST(ScriptDeComandos, BatAndCmdFilesAreCommandScriptsWhateverTheirCase) {
    const std::pair<const wchar_t*, bool> casos[] = {
        {L"C:\\Veltrax\\x.bat", true},       {L"x.BAT", true},     {L"x.cmd", true},          {L"x.Cmd", true},
        {L"x.bat.", true},                     {L"x.bat . ", true},  {L"x.exe", false},         {L"x.bat.exe", false},
        {L"x.batch", false},                   {L"bat", false},      {L"C:\\a.cmd\\x.exe", false},
        {L"", false},
    };
    for (const auto& [caminho, script] : casos)
        EXPECT_EQ(platform::win::scriptDeComandos(caminho), script) << platform::win::estreito(caminho);
}

// Windows would run a command script through cmd.exe, whose quoting cannot
// carry every argument intact: each way of starting a program refuses it.
TEST(ScriptDeComandos, NoStarterRunsACommandScript) {
    testsupport::TempDir dir;
    const std::string script = (dir / "gravar.bat").string();
    testsupport::writeFile(dir / "gravar.bat", "@echo off\r\necho rodou> \"%~dp0rodou.txt\"\r\n");
    int erro = 0;
    EXPECT_FALSE(platform::iniciarPrograma(script, {}, "", &erro));
    EXPECT_EQ(erro, ENOEXEC);
    erro = 0;
    EXPECT_FALSE(platform::iniciarProgramaIndependente(script, {}, "", &erro));
    EXPECT_EQ(erro, ENOEXEC);
    EXPECT_EQ(platform::executarComLimite(script, {}, {}, "", 20s, 64).erroInicio, ENOEXEC);
    EXPECT_EQ(platform::executarComLimite(script + ". ", {}, {}, "", 20s, 64).erroInicio, ENOEXEC);
    std::this_thread::sleep_for(500ms);  // a script that ran anyway has written its file by now
    EXPECT_FALSE(std::filesystem::exists(dir / "rodou.txt"));
}
#endif

}  // namespace
