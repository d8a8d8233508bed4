/*
 * Starts programs on Windows suspended, puts each one in a kill-on-close job object, then resumes
 * it. Its helpers build a command line quoted for the standard argv parser, an environment block
 * sorted by name with the system variables it needs, and an attribute list limiting inherited
 * handles. gGrupos, guarded by gMutexGrupos, records the ids of process groups started here.
 * iniciarNoJob fills it, ProcessoIniciado's destructor empties it, and grupoIniciado reads it
 * before pedirFimDoJob sends a Ctrl+Break. pedirFimDoJob asks a job's processes to end through
 * pedirEncerramento, WM_CLOSE to their windows, and that Ctrl+Break.
 */
#include "platform/IniciarProcesso_win.h"

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <set>

namespace platform::win {
namespace {

// An argument that is non-empty and has no blank or quote goes in as it is. Any other argument is
// quoted, with backslashes before a quote doubled plus one: a\"b becomes "a\\\"b". An empty
// argument becomes "", so it still counts as one argument.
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

// Ids of the group roots whose ProcessoIniciado still lives.
std::mutex gMutexGrupos;
std::set<DWORD> gGrupos;


// Takes the name before the first '=' found from index 1, so a leading '=' stays part of the name,
// and uppercases it because Windows variable names ignore case. A bare name with no '=' is taken
// whole.
std::wstring nomeMaiusculo(const std::wstring& variavel) {
    std::wstring n = variavel.substr(0, variavel.find(L'=', 1));
    for (auto& c : n) c = static_cast<wchar_t>(std::towupper(c));
    return n;
}

// The variables every Windows program needs, whatever environment it is
// given: without SystemRoot (and windir) system libraries fail to start
// (Winsock among them), without TEMP and TMP the temporary folder becomes
// the Windows folder.
constexpr const wchar_t* kVariaveisDoSistema[] = {L"SystemRoot", L"windir", L"TEMP", L"TMP"};

// `variaveis` with those of kVariaveisDoSistema it lacks, from this process.
void acrescentarVariaveisDoSistema(std::vector<std::wstring>& variaveis) {
    for (const wchar_t* nome : kVariaveisDoSistema) {
        const std::wstring procurado = nomeMaiusculo(nome);
        const bool dada = std::any_of(variaveis.begin(), variaveis.end(),
                                      [&](const std::wstring& v) { return nomeMaiusculo(v) == procurado; });
        // With a null buffer the call returns the size including the terminator, or 0 when the
        // variable is absent, which skips it. The second call returns the length without the
        // terminator, and resize drops that terminator.
        const DWORD tamanho = dada ? 0 : ::GetEnvironmentVariableW(nome, nullptr, 0);
        if (tamanho == 0) continue;
        std::wstring valor(tamanho, L'\0');
        valor.resize(::GetEnvironmentVariableW(nome, valor.data(), tamanho));
        variaveis.push_back(std::wstring(nome) + L"=" + valor);
    }
}

// A UTF-16 environment block of `ambiente` and the system's variables, names
// in the order Windows keeps them.
std::wstring blocoAmbiente(const std::vector<std::string>& ambiente) {
    std::vector<std::wstring> variaveis;
    for (const auto& v : ambiente) variaveis.push_back(largo(v));
    acrescentarVariaveisDoSistema(variaveis);
    // The stable sort by uppercased name keeps duplicate names in their given order.
    auto nome = nomeMaiusculo;
    std::stable_sort(variaveis.begin(), variaveis.end(),
                     [&](const std::wstring& a, const std::wstring& b) { return nome(a) < nome(b); });
    std::wstring bloco;
    for (const auto& v : variaveis) {
        bloco += v;
        bloco += L'\0';
    }
    // The block ends with an extra null. An empty list gets a second null, so it is two null
    // characters.
    bloco += L'\0';
    if (variaveis.empty()) bloco += L'\0';
    return bloco;
}

}  // namespace

// Duplicates the handle within this process as inheritable and leaves the original untouched. A
// null or invalid handle, or a failed duplication, gives an empty Alca, which HerancaRestrita then
// leaves out.
Alca herdavel(HANDLE h) {
    HANDLE copia = nullptr;
    if (!h || h == INVALID_HANDLE_VALUE) return Alca();
    if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copia, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return Alca();
    return Alca(copia);
}

// The first InitializeProcThreadAttributeList call only asks for the size. iniciada_ is set only
// after the real call succeeds, so the destructor deletes only a list that was initialized.
HerancaRestrita::HerancaRestrita(std::vector<HANDLE> alcas) {
    for (HANDLE h : alcas)
        if (h && h != INVALID_HANDLE_VALUE) alcas_.push_back(h);
    if (alcas_.empty()) return;
    SIZE_T tamanho = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &tamanho);
    dados_.resize(tamanho);
    if (!::InitializeProcThreadAttributeList(atributos(), 1, 0, &tamanho)) {
        erro_ = ultimoErro();
        return;
    }
    iniciada_ = true;
    // The list points into alcas_, so this object must outlive CreateProcessW.
    if (!::UpdateProcThreadAttribute(atributos(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, alcas_.data(),
                                     alcas_.size() * sizeof(HANDLE), nullptr, nullptr))
        erro_ = ultimoErro();
}

HerancaRestrita::~HerancaRestrita() {
    if (iniciada_) ::DeleteProcThreadAttributeList(atributos());
}

// Returns null exactly when herdar() is FALSE.
LPPROC_THREAD_ATTRIBUTE_LIST HerancaRestrita::atributos() const {
    if (alcas_.empty()) return nullptr;
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(const_cast<unsigned char*>(dados_.data()));
}

// The program path is quoted by the same rules as the arguments, and the arguments pass through
// largo first.
std::wstring linhaDeComando(const std::wstring& programa, const std::vector<std::string>& argumentos) {
    std::wstring linha;
    citar(linha, programa);
    for (const auto& a : argumentos) {
        linha += L' ';
        citar(linha, largo(a));
    }
    return linha;
}

// The same test as NomeDeArquivoDeComandos on wide strings: "x.CMD  " ends in ".cmd" once the
// blanks are dropped.
bool scriptDeComandos(std::wstring_view caminho) {
    while (!caminho.empty() && (caminho.back() == L'.' || caminho.back() == L' ')) caminho.remove_suffix(1);
    if (caminho.size() < 4) return false;
    std::wstring extensao(caminho.substr(caminho.size() - 4));
    for (auto& c : extensao) c = static_cast<wchar_t>(std::towlower(c));
    return extensao == L".bat" || extensao == L".cmd";
}

int iniciarNoJob(const std::string& programa, const std::vector<std::string>& argumentos,
                 const std::string& diretorio, HANDLE saida, HANDLE erro, const std::vector<std::string>* ambiente,
                 ProcessoIniciado& iniciado) {
    // An empty name is refused before absolute() is called, and the path given is used when
    // absolute() fails.
    if (programa.empty()) return ENOENT;
    std::error_code ec;
    std::wstring caminho = std::filesystem::absolute(std::filesystem::path(largo(programa)), ec).wstring();
    if (ec) caminho = largo(programa);
    // The check runs on the resolved path, the one CreateProcessW would receive.
    if (scriptDeComandos(caminho)) return ENOEXEC;

    SECURITY_ATTRIBUTES herdar{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Alca entrada(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &herdar, OPEN_EXISTING, 0,
                               nullptr));
    // Inheritable copies are made so the caller's handles need not be inheritable. The copies
    // close when this function returns, once the child holds its own.
    Alca saidaFilho = herdavel(saida ? saida : ::GetStdHandle(STD_OUTPUT_HANDLE));
    Alca erroFilho = herdavel(erro ? erro : ::GetStdHandle(STD_ERROR_HANDLE));

    HerancaRestrita heranca({entrada.get(), saidaFilho.get(), erroFilho.get()});
    if (heranca.erro()) return heranca.erro();

    STARTUPINFOEXW inicio{};
    inicio.StartupInfo.cb = sizeof inicio;
    inicio.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    inicio.StartupInfo.hStdInput = entrada.get();
    inicio.StartupInfo.hStdOutput = saidaFilho.get();
    inicio.StartupInfo.hStdError = erroFilho.get();
    inicio.lpAttributeList = heranca.atributos();

    // Kill-on-close: when the last handle to the job closes, every process still in it ends. A
    // failure here returns before any process exists.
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
    // A count above 0 means this process is attached to a console.
    const bool temConsole = ::GetConsoleProcessList(&console, 1) > 0;
    const DWORD marcas = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT |
                         CREATE_UNICODE_ENVIRONMENT | (temConsole ? 0 : CREATE_NO_WINDOW);
    if (!::CreateProcessW(caminho.c_str(), linha.data(), nullptr, nullptr, heranca.herdar(), marcas,
                          ambiente ? bloco.data() : nullptr, pasta.empty() ? nullptr : pasta.c_str(),
                          &inicio.StartupInfo, &info))
        return ultimoErro();
    Alca processo(info.hProcess), linhaExecucao(info.hThread);
    // The process is still suspended here, so when assignment fails it is terminated before
    // running any code.
    if (!::AssignProcessToJobObject(job.get(), processo.get())) {
        const int r = ultimoErro();
        ::TerminateProcess(processo.get(), 1);
        return r;
    }
    ::ResumeThread(linhaExecucao.get());
    // iniciado is filled only on success. CREATE_NEW_PROCESS_GROUP makes the process's id its
    // group id, which is the id recorded.
    iniciado.id = info.dwProcessId;
    iniciado.processo = std::move(processo);
    iniciado.job = std::move(job);
    std::lock_guard<std::mutex> trava(gMutexGrupos);
    gGrupos.insert(iniciado.id);
    return 0;
}

// Id 0 is a ProcessoIniciado whose start never succeeded, so nothing was recorded for it.
ProcessoIniciado::~ProcessoIniciado() {
    if (id == 0) return;
    std::lock_guard<std::mutex> trava(gMutexGrupos);
    gGrupos.erase(id);
}

bool grupoIniciado(DWORD id) {
    std::lock_guard<std::mutex> trava(gMutexGrupos);
    return id != 0 && gGrupos.count(id) > 0;
}

namespace {

struct PedidoFim {
    std::vector<DWORD> processos;
};

// Posts WM_CLOSE without waiting to each top-level window owned by a listed process, and returns
// TRUE so the enumeration continues.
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
    // The header holds one id and the extra slots hold 255 more, so there is room for 256 ids.
    struct Lista {
        JOBOBJECT_BASIC_PROCESS_ID_LIST cabecalho;
        ULONG_PTR mais[255];
    } lista{};
    PedidoFim pedido;
    if (::QueryInformationJobObject(job, JobObjectBasicProcessIdList, &lista, sizeof lista, nullptr))
        for (DWORD i = 0; i < lista.cabecalho.NumberOfProcessIdsInList; ++i)
            pedido.processos.push_back(static_cast<DWORD>(lista.cabecalho.ProcessIdList[i]));
    // When the query fails or finds no process, only the group root's id is asked to end.
    if (pedido.processos.empty()) pedido.processos.push_back(grupo);
    for (DWORD id : pedido.processos) pedirEncerramento(id);
    ::EnumWindows(fecharJanela, reinterpret_cast<LPARAM>(&pedido));
    // The Ctrl+Break goes only to groups recorded in gGrupos.
    if (grupoIniciado(grupo)) ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, grupo);
}

}  // namespace platform::win
