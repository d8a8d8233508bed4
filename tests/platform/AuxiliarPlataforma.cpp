// A small program the platform tests start, built for each system the tests
// run on. Its first argument says what it does:
//   dormir MS            sleeps MS milliseconds, then ends with exit code 0
//   codigo N             ends with exit code N
//   eco ARG...           prints each argument on a line of its own
//   ambiente             prints each variable of its environment on a line
//                        of its own, "NAME=value"
//   gravar PASTA NOME N  writes N bytes into PASTA/NOME through a whole-file
//                        write, says "escrevendo" on standard error and waits,
//                        never finishing, until it is killed
//   neto                 starts "dormir 60000" (its own child), prints that
//                        child's process id and sleeps 60 seconds
//   ouvir                waits up to 20 seconds for a shutdown request after
//                        saying "pronto" on standard error: exit code 42 when
//                        one came, 1 if not
//   reexecutar           runs itself again in its place (platform::reexecutar;
//                        a shutdown request heard before ends it with exit
//                        code 1); run again, it says "reexecutado <its id>
//                        <processoSubstituido>" on standard error and goes on
//                        as "ouvir"
#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <unistd.h>
extern char** environ;
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "platform/ArquivoInteiro.h"
#include "platform/CaminhoUtf8.h"
#include "platform/ExecutarPrograma.h"
#include "platform/Processo.h"
#include "platform/Reexecutar.h"
#include "platform/SinalEncerramento.h"

namespace {

void dormir(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void dizer(const std::string& linha, std::FILE* onde = stdout) {
    std::fputs((linha + "\n").c_str(), onde);  // CR LF on Windows (text mode)
    std::fflush(onde);
}

int gravar(const std::string& pasta, const std::string& nome, long n) {
    platform::ArquivoEmGravacao arquivo(pasta, nome, platform::Durabilidade::NoDisco);
    if (arquivo.erro() || arquivo.escrever(std::string(static_cast<size_t>(n), 'x'))) return 2;
    dizer("escrevendo", stderr);
    for (;;) dormir(1000);
}

// Started the plain way, so that it stays in this program's process group
// (Linux) or job (Windows), as a program's own children do.
long iniciarFilho() {
#ifdef _WIN32
    std::wstring linha = L"\"" + platform::caminhoUtf8(platform::caminhoExecutavel()).wstring() + L"\" dormir 60000";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &info)) return 0;
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return static_cast<long>(info.dwProcessId);
#else
    const std::string programa = platform::caminhoExecutavel();
    char* argv[] = {const_cast<char*>(programa.c_str()), const_cast<char*>("dormir"), const_cast<char*>("60000"), nullptr};
    pid_t pid = 0;
    return ::posix_spawn(&pid, programa.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
#endif
}

int ambiente() {
#ifdef _WIN32
    wchar_t* bloco = ::GetEnvironmentStringsW();
    for (const wchar_t* v = bloco; v && *v; v += std::wcslen(v) + 1) {
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, v, -1, nullptr, 0, nullptr, nullptr);
        std::string linha(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, v, -1, linha.data(), n, nullptr, nullptr);
        dizer(linha);
    }
    if (bloco) ::FreeEnvironmentStringsW(bloco);
#else
    for (char** v = environ; *v; ++v) dizer(*v);
#endif
    return 0;
}

int neto() {
    const long id = iniciarFilho();
    if (id == 0) return 2;
    dizer(std::to_string(id));
    dormir(60000);
    return 0;
}

int ouvir() {
    platform::bloquearSinaisEncerramento();
    std::atomic<bool> pedido{false};
    platform::OuvinteEncerramento ouvinte([&] { pedido = true; });
    dizer("pronto", stderr);
    for (int i = 0; i < 2000 && !pedido; ++i) dormir(10);
    return pedido ? 42 : 1;
}

int reexecutar() {
    constexpr const char* kReexecutado = "VELTRAX_TESTE_REEXECUTADO";
    if (std::getenv(kReexecutado)) {
        dizer("reexecutado " + std::to_string(platform::idProcesso()) + " " +
                  std::to_string(platform::processoSubstituido()),
              stderr);
        return ouvir();
    }
    // As the program does: its requests heard from the start.
    platform::bloquearSinaisEncerramento();
    platform::OuvinteEncerramento ouvinte([] { platform::encerrarProcesso(1); });
#ifdef _WIN32
    ::_putenv_s(kReexecutado, "1");
#else
    ::setenv(kReexecutado, "1", 1);
#endif
    const int erro = platform::reexecutar(platform::caminhoExecutavel());
    dizer("reexecutar falhou: " + std::to_string(erro), stderr);
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a = platform::argumentosDoPrograma(argc, argv);
    const std::string modo = a.empty() ? "" : a[0];
    if (modo == "dormir" && a.size() == 2) {
        dormir(std::atol(a[1].c_str()));
        return 0;
    }
    if (modo == "codigo" && a.size() == 2) return std::atoi(a[1].c_str());
    if (modo == "eco") {
        for (size_t i = 1; i < a.size(); ++i) dizer(a[i]);
        return 0;
    }
    if (modo == "ambiente") return ambiente();
    if (modo == "gravar" && a.size() == 4) return gravar(a[1], a[2], std::atol(a[3].c_str()));
    if (modo == "neto") return neto();
    if (modo == "ouvir") return ouvir();
    if (modo == "reexecutar") return reexecutar();
    std::fputs("uso: veltrax_auxiliar_plataforma dormir MS | codigo N | eco ARG... | ambiente | gravar PASTA NOME N |"
               " neto | ouvir | reexecutar\n",
               stderr);
    return 64;
}
