#pragma once
// A run of the platform tests' helper program started by the system's own
// call, not through platform/ (no job, no console group or session of its
// own, nothing recorded): a process this program did not start, as another
// run's or a killed updater's are. Its standard streams go to the null
// device. Ended by force and reaped when the object goes away.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/CaminhoUtf8.h"
#include "tests/platform/ProgramaAuxiliar.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace testsupport {

class ProcessoAlheio {
public:
    explicit ProcessoAlheio(const std::vector<std::string>& argumentos) {
        const std::string programa = CaminhoAuxiliar();
#ifdef _WIN32
        std::wstring linha = L"\"" + platform::caminhoUtf8(programa).wstring() + L"\"";
        for (const auto& a : argumentos) linha += L" " + platform::caminhoUtf8(a).wstring();
        SECURITY_ATTRIBUTES herdar{sizeof herdar, nullptr, TRUE};
        HANDLE nulo = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &herdar,
                                    OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW inicio{};
        inicio.cb = sizeof inicio;
        inicio.dwFlags = STARTF_USESTDHANDLES;
        inicio.hStdInput = inicio.hStdOutput = inicio.hStdError = nulo;
        PROCESS_INFORMATION info{};
        const BOOL iniciou =
            ::CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &inicio, &info);
        if (nulo != INVALID_HANDLE_VALUE) ::CloseHandle(nulo);
        if (iniciou) {
            ::CloseHandle(info.hThread);
            processo_ = info.hProcess;
            id_ = static_cast<long>(info.dwProcessId);
        }
#else
        std::vector<char*> argv{const_cast<char*>(programa.c_str())};
        for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&acoes, fd, "/dev/null", O_RDWR, 0);
        pid_t pid = 0;
        if (::posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), environ) == 0) id_ = pid;
        posix_spawn_file_actions_destroy(&acoes);
#endif
    }
    ~ProcessoAlheio() {
        if (!id_ || terminou(std::chrono::milliseconds(0))) return;
#ifdef _WIN32
        ::TerminateProcess(processo_, 1);
#else
        ::kill(static_cast<pid_t>(id_), SIGKILL);
#endif
        terminou(std::chrono::seconds(10));
#ifdef _WIN32
        ::CloseHandle(processo_);
#endif
    }
    ProcessoAlheio(const ProcessoAlheio&) = delete;
    ProcessoAlheio& operator=(const ProcessoAlheio&) = delete;

    long id() const { return id_; }

    // Its exit code once it has ended (Linux: 128 + the signal that ended it).
    int codigo() const { return codigo_; }

    // Whether it has ended within `limite` (reaped then, on Linux).
    bool terminou(std::chrono::milliseconds limite) {
        if (fim_) return true;
#ifdef _WIN32
        fim_ = ::WaitForSingleObject(processo_, static_cast<DWORD>(limite.count())) == WAIT_OBJECT_0;
        DWORD codigo = 0;
        if (fim_ && ::GetExitCodeProcess(processo_, &codigo)) codigo_ = static_cast<int>(codigo);
#else
        const auto ate = std::chrono::steady_clock::now() + limite;
        for (;;) {
            int estado = 0;
            if (::waitpid(static_cast<pid_t>(id_), &estado, WNOHANG) == id_) {
                fim_ = true;
                codigo_ = WIFSIGNALED(estado) ? 128 + WTERMSIG(estado) : WEXITSTATUS(estado);
            }
            if (fim_ || std::chrono::steady_clock::now() >= ate) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
#endif
        return fim_;
    }

private:
    long id_ = 0;
    bool fim_ = false;
    int codigo_ = -1;
#ifdef _WIN32
    HANDLE processo_ = nullptr;
#endif
};

}  // namespace testsupport
