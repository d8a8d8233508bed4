# Sourced by the project's scripts: how a failed step is reported.
#
# Every step that can fail ends the script with one plain line on standard
# error saying what failed and what to do, after whatever output explains it.
# A command that fails without a step of its own is still reported (the ERR
# trap), so no script ends with a non-zero code and nothing said.

# With pipefail, a pipeline whose reader stops early (head) fails when the
# writer gets SIGPIPE: take the first lines with "sed -n 1,Np" instead.
set -euo pipefail

# falhar <what failed> <what to do>: the one line, then exit code 1.
falhar() {
  trap - ERR
  printf '%s: %s. %s\n' "${0##*/}" "$1" "$2" >&2
  exit 1
}

trap 'falhar "the command \"$BASH_COMMAND\" failed (line $LINENO, exit code $?)" "Read the messages above."' ERR

# passo_silencioso <log> <what failed> <what to do> <command...>: runs the
# command with its output into <log>; shows the log's end when it fails.
passo_silencioso() {
  local log=$1 oque=$2 fazer=$3
  shift 3
  mkdir -p "$(dirname "$log")"
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    falhar "$oque (whole output in $log)" "$fazer"
  fi
}

# lancador_compilador: the CMake option that runs the compiler through
# ccache when the machine has it (a rebuild in another clone of the tree
# then takes what an earlier build compiled), nothing otherwise.
lancador_compilador() {
  if command -v ccache >/dev/null 2>&1; then
    echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
  fi
}

# como_root: the prefix that runs a command as root ("" when already root,
# "sudo -n" otherwise); fails when neither is possible.
como_root() {
  if [ "$(id -u)" -eq 0 ]; then
    COMO_ROOT=()
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    COMO_ROOT=(sudo -n)
  else
    return 1
  fi
}
