// Announces the end of the session to one program, as Windows does at a
// log-off: "encerrar-sessao.exe <program file name>" sends every top-level
// window of the processes running that program WM_QUERYENDSESSION and then,
// the session going on to its end, WM_ENDSESSION, each waited for as the
// system waits. Exit code 0 when at least one window was told, 1 otherwise.
//
// The threads' input-method windows (class "IME", made by the system, not
// by the program) are left out: under wine, one whose thread is busy in a
// nested event loop never answers, whatever the time-out.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring NomeDoArquivo(const std::wstring& caminho) {
    const auto barra = caminho.find_last_of(L"\\/");
    return barra == std::wstring::npos ? caminho : caminho.substr(barra + 1);
}

std::wstring ProgramaDoProcesso(DWORD id) {
    std::wstring caminho;
    if (HANDLE p = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)) {
        wchar_t texto[MAX_PATH * 4];
        DWORD tamanho = static_cast<DWORD>(std::size(texto));
        if (::QueryFullProcessImageNameW(p, 0, texto, &tamanho)) caminho.assign(texto, tamanho);
        ::CloseHandle(p);
    }
    return NomeDoArquivo(caminho);
}

bool JanelaDeEntrada(HWND janela) {
    wchar_t classe[16] = L"";
    ::GetClassNameW(janela, classe, static_cast<int>(std::size(classe)));
    return std::wcscmp(classe, L"IME") == 0;
}

struct Busca {
    std::wstring programa;
    std::vector<HWND> janelas;
};

BOOL CALLBACK AoEnumerar(HWND janela, LPARAM dados) {
    auto* busca = reinterpret_cast<Busca*>(dados);
    DWORD id = 0;
    ::GetWindowThreadProcessId(janela, &id);
    if (!JanelaDeEntrada(janela) && _wcsicmp(ProgramaDoProcesso(id).c_str(), busca->programa.c_str()) == 0)
        busca->janelas.push_back(janela);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    Busca busca{argv[1], {}};
    ::EnumWindows(AoEnumerar, reinterpret_cast<LPARAM>(&busca));
    for (HWND j : busca.janelas) {
        DWORD_PTR resposta = 0;
        ::SendMessageTimeoutW(j, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &resposta);
    }
    for (HWND j : busca.janelas) {
        DWORD_PTR resposta = 0;
        ::SendMessageTimeoutW(j, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 60000, &resposta);
    }
    return busca.janelas.empty() ? 1 : 0;
}
