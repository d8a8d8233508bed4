#!/usr/bin/env bash
# contrib/systemd/encerrar-restantes, the service's ExecStopPost, in a
# control group of its own as systemd gives a service: what a killed run
# left is ended, the updater and what it started are not.
#
#   tests/servico/encerrar-restantes.sh
#
# In a fresh control group: an updater stand-in (a copy of bash named
# VELTRAX_Atualizador in the program folder) with a child; a transmitter
# stand-in leading its own session, ignoring SIGTERM, with a child; and an
# orphan (its parent gone, as a transmitter's child is once the integrator
# and the transmitter are killed). After the script: the transmitter, its
# child and the orphan are gone (SIGKILL after the 5 s SIGTERM grace), the
# updater and its child still run. Needs root and a writable control-group
# file system; exit code 77 (a skip for ctest) without them.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "needs root (a control group of its own)"; exit 77; }
if [ -d /sys/fs/cgroup/systemd ] && [ -f /sys/fs/cgroup/systemd/cgroup.procs ]; then
  base=/sys/fs/cgroup/systemd  # cgroup v1 or hybrid: systemd's own hierarchy
elif [ -f /sys/fs/cgroup/cgroup.controllers ]; then
  base=/sys/fs/cgroup          # cgroup v2
else
  echo "no control-group file system"; exit 77
fi
grupo=$base/veltrax-teste-$$
mkdir "$grupo" 2>/dev/null || { echo "cannot make a control group in $base"; exit 77; }
pasta=$(mktemp -d)
pids=()
limpar() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  for p in $(cat "$grupo/cgroup.procs" 2>/dev/null); do kill -KILL "$p" 2>/dev/null || true; done
  sleep 0.3
  rmdir "$grupo" 2>/dev/null || true
  rm -rf "$pasta"
}
trap limpar EXIT

# no_grupo <command...>: runs the command in the control group and the program folder, in the background.
no_grupo() { sh -c 'echo $$ >"$0/cgroup.procs" && cd "$1" && shift && exec "$@"' "$grupo" "$pasta" "$@" & }
vivo() { kill -0 "$1" 2>/dev/null && [ "$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$1/status")" != Z ]; }
# filho <pid>: its first child, waited for (a loaded machine may be slow to start it).
filho() {
  local f="" i
  for ((i = 0; i < 100; i++)); do f=$(pgrep -P "$1" | sed -n 1p); [ -z "$f" ] || break; sleep 0.1; done
  echo "$f"
}

cp "$(command -v bash)" "$pasta/VELTRAX_Atualizador"
no_grupo ./VELTRAX_Atualizador -c 'sleep 300 & wait'
atualizador=$!
no_grupo setsid bash -c 'trap "" TERM; sleep 300 & wait'
transmissor=$!
no_grupo bash -c 'sleep 300 & echo $! >"$0/orfao"' "$pasta"
pids+=("$atualizador" "$transmissor")
for ((i = 0; i < 100; i++)); do [ -s "$pasta/orfao" ] && break; sleep 0.1; done
orfao=$(cat "$pasta/orfao")
atualizador_filho=$(filho "$atualizador")
transmissor_filho=$(filho "$transmissor")
pids+=("$orfao" "$atualizador_filho" "$transmissor_filho")
for p in "$atualizador" "$atualizador_filho" "$transmissor" "$transmissor_filho" "$orfao"; do
  [ -n "$p" ] && grep -qx "$p" "$grupo/cgroup.procs" || { echo "FAILED: set-up: process $p is not in $grupo"; exit 1; }
done

saida=$(cd "$pasta" && sh -c 'echo $$ >"$0/cgroup.procs" && exec "$1"' "$grupo" "$raiz/contrib/systemd/encerrar-restantes")
echo "$saida"
falhas=0
confere() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; falhas=$((falhas + 1)); fi
}
confere "the transmitter (ignoring SIGTERM) is gone" "! vivo $transmissor"
confere "the transmitter's child is gone" "! vivo $transmissor_filho"
confere "the orphan is gone" "! vivo $orfao"
confere "the updater still runs" "vivo $atualizador"
confere "the updater's child still runs" "vivo $atualizador_filho"
confere "it said what it ended" "grep -q 'ending what the run left running' <<<\"\$saida\""

# With nothing left but the updater it ends at once and says nothing.
saida=$(cd "$pasta" && sh -c 'echo $$ >"$0/cgroup.procs" && exec "$1"' "$grupo" "$raiz/contrib/systemd/encerrar-restantes")
confere "nothing to end: no output" "[ -z \"\$saida\" ]"
confere "nothing to end: the updater still runs" "vivo $atualizador"
[ "$falhas" -eq 0 ]
