#pragma once
// Processes for the updater's tests: a stand-in integrator (a copy of
// /bin/sleep placed at the program file's path), and the updater itself run
// without a display.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace testeatualizador {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The executable of process `id`, or empty.
inline std::string Executavel(pid_t id) {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/" + std::to_string(id) + "/exe", ec);
    return ec ? std::string() : p.string();
}

// A child process running `programa` with `argumentos`; SIGTERM ignored when
// asked. Ended by SIGKILL and collected when the object goes, if still there.
class Filho {
public:
    Filho(const fs::path& programa, std::vector<std::string> argumentos, bool ignorarSigterm = false) {
        id_ = ::fork();
        if (id_ < 0) throw std::runtime_error("fork");
        if (id_ == 0) {
            if (ignorarSigterm) ::signal(SIGTERM, SIG_IGN);  // stays ignored across exec
            std::vector<char*> argv;
            std::string nome = programa.string();
            argv.push_back(nome.data());
            for (auto& a : argumentos) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(nome.c_str(), argv.data());
            ::_exit(127);
        }
        // Ready once the exec has happened (or the child has already ended).
        auto limite = std::chrono::steady_clock::now() + 5s;
        const std::string proprio = Executavel(::getpid());
        while (Executavel(id_) == proprio && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(5ms);
    }
    ~Filho() {
        if (!coletado_) {
            ::kill(id_, SIGKILL);
            int st;
            ::waitpid(id_, &st, 0);
        }
    }
    Filho(const Filho&) = delete;
    Filho& operator=(const Filho&) = delete;

    pid_t id() const { return id_; }

    // The signal that ended the process, 0 for a normal exit, nullopt while
    // it still runs (looked at for up to `espera`).
    std::optional<int> sinalDoFim(std::chrono::milliseconds espera = 1000ms) {
        auto limite = std::chrono::steady_clock::now() + espera;
        for (;;) {
            if (coletado_) return fim_;
            int st = 0;
            if (::waitpid(id_, &st, WNOHANG) == id_) {
                coletado_ = true;
                fim_ = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
                return fim_;
            }
            if (std::chrono::steady_clock::now() >= limite) return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
    }

private:
    pid_t id_ = -1;
    bool coletado_ = false;
    int fim_ = 0;
};

struct Saida {
    int codigo = -1;
    std::string erro;  // standard error
    std::chrono::milliseconds duracao{};
};

// Runs `programa` with `argumentos`, without DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM in its environment, and waits for it.
inline Saida ExecutarSemTela(const fs::path& programa, const std::vector<std::string>& argumentos) {
    std::vector<std::string> ambiente;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") || v.starts_with("QT_QPA_PLATFORM="))
            continue;
        ambiente.push_back(v);
    }
    std::vector<char*> envp;
    for (auto& v : ambiente) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string nome = programa.string();
    std::vector<std::string> copia(argumentos);
    std::vector<char*> argv{nome.data()};
    for (auto& a : copia) argv.push_back(a.data());
    argv.push_back(nullptr);

    testsupport::TempDir saidas("veltrax-atualizador-saida");
    std::string arquivoErro = (saidas / "stderr").string();
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 2, arquivoErro.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto inicio = std::chrono::steady_clock::now();
    pid_t id = -1;
    int r = posix_spawn(&id, nome.c_str(), &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    if (r != 0) throw std::runtime_error("posix_spawn " + nome);
    int st = 0;
    ::waitpid(id, &st, 0);
    Saida s;
    s.duracao = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
    s.codigo = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    s.erro = testsupport::readFile(saidas / "stderr");
    return s;
}

}  // namespace testeatualizador
