#pragma once
// Replacing this process by a program file, with this process's own
// arguments: a start that finds its program file changed under it (an
// interrupted update put the old program back) goes on as that program.
#include <string>

namespace platform {

// Runs `programa` in place of this process (same process id, arguments,
// environment, standard streams and working folder), after flushing the
// standard streams. Returns only when that cannot be done: the errno.
//
// Windows cannot replace a running process, so it comes as near as it can:
// `programa` is started with this process's arguments, standard handles,
// environment, console and console process group and folder, in a job that
// ends it whenever this process ends (a forced end by the old id included),
// and this process stays as a thin waiter under the old id: the shutdown
// requests it hears (its shutdown event, the end of the session) go to the
// program, console events reach the program directly, and it ends with the
// program's exit code. The program gets a new id; processoSubstituido tells
// it the old one. A command script (.bat, .cmd) is refused with ENOEXEC.
int reexecutar(const std::string& programa);

// The id of the process that re-executed into this one and waits for it
// under that id (Windows: this process's parent, when it runs this program's
// file and was started before this process), or 0: none, and always on
// Linux, where the re-executed program keeps the process. A check for
// another running copy of the program passes it over: it is this run.
long processoSubstituido();

}  // namespace platform
