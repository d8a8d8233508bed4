// A Windows stand-in for the transmitter whose behaviour a test chooses. The
// integrator starts it with fixed arguments ("q.js -prod" or "-dev"), so it
// reads what to do from comportamento.txt beside it:
//
//   falhar <code>\n<bytes>  removes the files of .\fila\, writes <bytes> on
//                           standard error as they are and ends with <code>;
//   abortar\n<bytes>        the same, then crashes (an access violation);
//   pendurar                starts itself as a child that ignores every
//                           console control event, writes the child's id to
//                           filho.pid beside it and waits for ever;
//   deixar-filho            removes the files of .\fila\, starts that child
//                           and ends with 0, leaving the child running.
//
// Every run appends its working folder and arguments to execucoes.txt
// beside it ("execucao", "dir=...", "arg=..." lines, UTF-8).
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::wstring caminhoProprio() {
    std::wstring caminho(32768, L'\0');
    caminho.resize(::GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size())));
    return caminho;
}

std::string utf8(const std::wstring& texto) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string r(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), r.data(), n, nullptr, nullptr);
    return r;
}

void registrarExecucao(const fs::path& pasta, int argc, wchar_t** argv) {
    std::ofstream registro(pasta / "execucoes.txt", std::ios::app | std::ios::binary);
    registro << "execucao\ndir=" << utf8(fs::current_path().wstring()) << "\n";
    for (int i = 1; i < argc; ++i) registro << "arg=" << utf8(argv[i]) << "\n";
}

BOOL WINAPI ignorarEvento(DWORD) { return TRUE; }

int filho() {
    ::SetConsoleCtrlHandler(ignorarEvento, TRUE);
    ::Sleep(INFINITE);
    return 0;
}

// Starts this program again as a child (see filho) and writes the child's
// id to filho.pid beside it; false when it could not.
bool iniciarFilho(const fs::path& pasta) {
    const std::wstring programa = caminhoProprio();
    std::wstring linha = L"\"" + programa + L"\" filho";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    // It inherits this program's standard error, as a child of a real
    // transmitter would: the pipe stays open while it lives.
    if (!::CreateProcessW(programa.c_str(), linha.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &inicio,
                          &info))
        return false;
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    // Written whole at once: the test reads it while this program runs.
    const fs::path temporario = pasta / "filho.pid.tmp";
    std::ofstream(temporario, std::ios::binary) << info.dwProcessId << "\n";
    return ::MoveFileExW(temporario.c_str(), (pasta / "filho.pid").c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Empties .\fila\ and writes the rest of comportamento.txt on standard error.
void esvaziarFilaEEscrever(std::istream& comportamento) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("fila", ec)) fs::remove(e.path(), ec);
    const std::string erro{std::istreambuf_iterator<char>(comportamento), std::istreambuf_iterator<char>()};
    DWORD escrito = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), erro.data(), static_cast<DWORD>(erro.size()), &escrito, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"filho") return filho();
    const fs::path pasta = fs::path(caminhoProprio()).parent_path();
    registrarExecucao(pasta, argc, argv);
    std::ifstream comportamento(pasta / "comportamento.txt", std::ios::binary);
    std::string modo;
    std::getline(comportamento, modo);
    std::istringstream palavras(modo);
    std::string acao;
    int codigo = 0;
    palavras >> acao >> codigo;
    if (acao == "falhar" || acao == "abortar") {
        esvaziarFilaEEscrever(comportamento);
        // Unhandled, as a crash is: the process ends with the exception's code.
        if (acao == "abortar") ::RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        return codigo;
    }
    if (acao == "pendurar") {
        if (!iniciarFilho(pasta)) return 9;
        ::Sleep(INFINITE);
    }
    if (acao == "deixar-filho") {
        esvaziarFilaEEscrever(comportamento);
        return iniciarFilho(pasta) ? 0 : 9;
    }
    return 8;
}
