#pragma once
// posix_spawn's attributes and file actions as the program starters of this
// folder use them: standard input from /dev/null, no signal blocked and
// every one at its default, the program leading a session of its own (its
// process group holds whatever it starts). Released on every path.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <string>

namespace platform {

struct AtributosInicio {
    posix_spawnattr_t atributos;
    posix_spawn_file_actions_t acoes;

    AtributosInicio() {
        posix_spawnattr_init(&atributos);
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        sigset_t nenhum, todos;
        sigemptyset(&nenhum);
        sigfillset(&todos);
        posix_spawnattr_setsigmask(&atributos, &nenhum);
        posix_spawnattr_setsigdefault(&atributos, &todos);
        posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    ~AtributosInicio() {
        posix_spawn_file_actions_destroy(&acoes);
        posix_spawnattr_destroy(&atributos);
    }
    AtributosInicio(const AtributosInicio&) = delete;
    AtributosInicio& operator=(const AtributosInicio&) = delete;

    // The last file actions, after the caller's own: the working folder
    // (empty: this process's), then every descriptor above standard error
    // closed, so that those opened elsewhere in this process without
    // close-on-exec (database client, sockets) stay here.
    void concluir(const std::string& diretorio) {
        if (!diretorio.empty()) posix_spawn_file_actions_addchdir_np(&acoes, diretorio.c_str());
        posix_spawn_file_actions_addclosefrom_np(&acoes, STDERR_FILENO + 1);
    }
};

}  // namespace platform
