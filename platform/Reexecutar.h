#pragma once
// Replacing this process by a program file, with this process's own
// arguments: a start that finds its program file changed under it (an
// interrupted update put the old program back) goes on as that program.
#include <string>

namespace platform {

// Runs `programa` in place of this process (same process id, arguments,
// environment, standard streams and working folder), after flushing the
// standard streams. Returns only when that cannot be done: the errno.
int reexecutar(const std::string& programa);

}  // namespace platform
