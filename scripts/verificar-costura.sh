#!/usr/bin/env bash
# Checks the seam between the program and the operating system: no program
# file outside platform/ (tests/ and bench/ may keep theirs) includes a POSIX
# or Linux header, nor OpenSSL's (the system's cryptography on Linux, CNG on
# Windows); what the program needs from the system goes through a platform/
# interface, which has a Linux and a Windows implementation.
# Usage: verificar-costura.sh [source root]; exit code 1 names each include.
source "$(dirname "$0")/comum.sh"
raiz=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$raiz"

# System headers (<...>): unistd.h, sys/*, fcntl.h, dlfcn.h, arpa/*,
# netinet/*, signal.h, spawn.h, pwd.h, grp.h, dirent.h, linux/*, and their
# close relatives poll.h, ifaddrs.h, net/* and termios.h, and openssl/*.
# (strings.h's strcasecmp also exists in mingw-w64 and may stay.)
cabecalhos='unistd\.h|sys/[^>]*|fcntl\.h|dlfcn\.h|arpa/[^>]*|netinet/[^>]*|signal\.h|spawn\.h|pwd\.h|grp\.h|dirent\.h|linux/[^>]*|poll\.h|ifaddrs\.h|net/[^>]*|termios\.h|openssl/[^>]*'
achados=$(find . \( -path ./platform -o -path ./tests -o -path ./bench -o -path './build*' -o -path ./.git \) -prune \
  -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' \) -print0 |
  xargs -0 -r grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($cabecalhos)>" || true)
if [ -n "$achados" ]; then
  printf '%s\n' "$achados" >&2
  falhar "program files outside platform/ include POSIX, Linux or OpenSSL headers (listed above)" \
    "Move the system call behind an interface in platform/ (with its _posix/_linux and _win implementations) and include that instead."
fi
echo "Seam: no POSIX, Linux or OpenSSL header outside platform/."
