#include "platform/IniciarProcesso_win.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

namespace platform::win {
namespace {

void citar(std::wstring& linha, const std::wstring& argumento) {
    if (!argumento.empty() && argumento.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        linha += argumento;
        return;
    }
    linha += L'"';
    for (size_t i = 0;; ++i) {
        size_t barras = 0;
        while (i < argumento.size() && argumento[i] == L'\\') {
            ++barras;
            ++i;
        }
        if (i == argumento.size()) {
            linha.append(barras * 2, L'\\');  // doubled: the closing quote stays a quote
            break;
        }
        if (argumento[i] == L'"') {
            linha.append(barras * 2 + 1, L'\\');
        } else {
            linha.append(barras, L'\\');
        }
        linha += argumento[i];
    }
    linha += L'"';
}

// An inheritable copy of `h` (null when `h` is none), closed with the object.
Alca herdavel(HANDLE h) {
    HANDLE copia = nullptr;
    if (!h || h == INVALID_HANDLE_VALUE) return Alca();
    if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copia, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return Alca();
    return Alca(copia);
}

// A UTF-16 environment block, names in the order Windows keeps them.
std::wstring blocoAmbiente(const std::vector<std::string>& ambiente) {
    std::vector<std::wstring> variaveis;
    for (const auto& v : ambiente) variaveis.push_back(largo(v));
    auto nome = [](const std::wstring& v) {
        std::wstring n = v.substr(0, v.find(L'=', 1));
        for (auto& c : n) c = static_cast<wchar_t>(std::towupper(c));
        return n;
    };
    std::stable_sort(variaveis.begin(), variaveis.end(),
                     [&](const std::wstring& a, const std::wstring& b) { return nome(a) < nome(b); });
    std::wstring bloco;
    for (const auto& v : variaveis) {
        bloco += v;
        bloco += L'\0';
    }
    bloco += L'\0';
    if (variaveis.empty()) bloco += L'\0';
    return bloco;
}

}  // namespace

std::wstring linhaDeComando(const std::wstring& programa, const std::vector<std::string>& argumentos) {
    std::wstring linha;
    citar(linha, programa);
    for (const auto& a : argumentos) {
        linha += L' ';
        citar(linha, largo(a));
    }
    return linha;
}

int iniciarNoJob(const std::string& programa, const std::vector<std::string>& argumentos,
                 const std::string& diretorio, HANDLE saida, HANDLE erro, const std::vector<std::string>* ambiente,
                 ProcessoIniciado& iniciado) {
    if (programa.empty()) return ENOENT;
    std::error_code ec;
    std::wstring caminho = std::filesystem::absolute(std::filesystem::path(largo(programa)), ec).wstring();
    if (ec) caminho = largo(programa);

    SECURITY_ATTRIBUTES herdar{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Alca entrada(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &herdar, OPEN_EXISTING, 0,
                               nullptr));
    Alca saidaFilho = herdavel(saida ? saida : ::GetStdHandle(STD_OUTPUT_HANDLE));
    Alca erroFilho = herdavel(erro ? erro : ::GetStdHandle(STD_ERROR_HANDLE));

    // Only these handles reach the program, whatever else this process has
    // opened inheritable meanwhile (on other threads).
    std::vector<HANDLE> herdadas;
    for (const Alca* a : {&entrada, &saidaFilho, &erroFilho})
        if (a->valida()) herdadas.push_back(a->get());
    SIZE_T tamanho = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &tamanho);
    std::vector<unsigned char> lista(tamanho);
    auto* atributos = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(lista.data());
    if (!::InitializeProcThreadAttributeList(atributos, 1, 0, &tamanho)) return ultimoErro();
    struct Liberar {
        LPPROC_THREAD_ATTRIBUTE_LIST a;
        ~Liberar() { ::DeleteProcThreadAttributeList(a); }
    } liberar{atributos};
    if (!herdadas.empty() &&
        !::UpdateProcThreadAttribute(atributos, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, herdadas.data(),
                                     herdadas.size() * sizeof(HANDLE), nullptr, nullptr))
        return ultimoErro();

    STARTUPINFOEXW inicio{};
    inicio.StartupInfo.cb = sizeof inicio;
    inicio.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    inicio.StartupInfo.hStdInput = entrada.get();
    inicio.StartupInfo.hStdOutput = saidaFilho.get();
    inicio.StartupInfo.hStdError = erroFilho.get();
    inicio.lpAttributeList = atributos;

    Alca job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.valida()) return ultimoErro();
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limites{};
    limites.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limites, sizeof limites))
        return ultimoErro();

    std::wstring linha = linhaDeComando(caminho, argumentos);
    const std::wstring pasta = largo(diretorio);
    std::wstring bloco;
    if (ambiente) bloco = blocoAmbiente(*ambiente);
    PROCESS_INFORMATION info{};
    // Suspended until it is in the job, so that nothing it starts escapes it.
    // It shares this process's console, where there is one, so that a
    // Ctrl+Break to its group reaches it; a program started by one without
    // a console gets no console window of its own.
    DWORD console = 0;
    const bool temConsole = ::GetConsoleProcessList(&console, 1) > 0;
    const DWORD marcas = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT |
                         CREATE_UNICODE_ENVIRONMENT | (temConsole ? 0 : CREATE_NO_WINDOW);
    if (!::CreateProcessW(caminho.c_str(), linha.data(), nullptr, nullptr, TRUE, marcas,
                          ambiente ? bloco.data() : nullptr, pasta.empty() ? nullptr : pasta.c_str(),
                          &inicio.StartupInfo, &info))
        return ultimoErro();
    Alca processo(info.hProcess), linhaExecucao(info.hThread);
    if (!::AssignProcessToJobObject(job.get(), processo.get())) {
        const int r = ultimoErro();
        ::TerminateProcess(processo.get(), 1);
        return r;
    }
    ::ResumeThread(linhaExecucao.get());
    iniciado.id = info.dwProcessId;
    iniciado.processo = std::move(processo);
    iniciado.job = std::move(job);
    return 0;
}

namespace {

struct PedidoFim {
    std::vector<DWORD> processos;
};

BOOL CALLBACK fecharJanela(HWND janela, LPARAM dados) {
    const auto* p = reinterpret_cast<const PedidoFim*>(dados);
    DWORD dono = 0;
    ::GetWindowThreadProcessId(janela, &dono);
    if (std::find(p->processos.begin(), p->processos.end(), dono) != p->processos.end())
        ::PostMessageW(janela, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

void pedirFimDoJob(HANDLE job, DWORD grupo) {
    struct Lista {
        JOBOBJECT_BASIC_PROCESS_ID_LIST cabecalho;
        ULONG_PTR mais[255];
    } lista{};
    PedidoFim pedido;
    if (::QueryInformationJobObject(job, JobObjectBasicProcessIdList, &lista, sizeof lista, nullptr))
        for (DWORD i = 0; i < lista.cabecalho.NumberOfProcessIdsInList; ++i)
            pedido.processos.push_back(static_cast<DWORD>(lista.cabecalho.ProcessIdList[i]));
    if (pedido.processos.empty()) pedido.processos.push_back(grupo);
    for (DWORD id : pedido.processos) pedirEncerramento(id);
    ::EnumWindows(fecharJanela, reinterpret_cast<LPARAM>(&pedido));
    ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, grupo);
}

}  // namespace platform::win
