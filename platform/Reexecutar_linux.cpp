/*
 * Re-executes by reading the arguments from /proc/self/cmdline, putting `programa` in argv[0] and
 * calling execv. execv returns only on failure, leaving errno.
 */
#include "platform/Reexecutar.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {

int reexecutar(const std::string& programa) {
    // The arguments as the kernel keeps them: NUL-separated, argv[0] first.
    std::ifstream linha("/proc/self/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(linha)), std::istreambuf_iterator<char>());
    std::vector<std::string> argumentos;
    for (size_t i = 0; i < bytes.size();) {
        const size_t fim = bytes.find('\0', i);
        // "prog\0-x\0" gives "prog" and "-x": the trailing NUL moves `i` to the end and the loop
        // stops.
        argumentos.push_back(bytes.substr(i, fim == std::string::npos ? std::string::npos : fim - i));
        if (fim == std::string::npos) break;
        i = fim + 1;
    }
    // An unreadable cmdline still gives a valid argv: the program alone, with no arguments.
    if (argumentos.empty()) argumentos.push_back(programa);
    argumentos[0] = programa;
    std::vector<char*> argv;
    for (auto& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    // execv drops the stdio buffers, so output not yet flushed would be lost.
    std::fflush(nullptr);
    ::execv(programa.c_str(), argv.data());
    return errno;
}

long processoSubstituido() { return 0; }

}  // namespace platform
