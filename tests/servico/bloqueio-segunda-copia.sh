#!/usr/bin/env bash
# The service's view of the embedded engine's lock folder, as the unit in
# the tree decides it (PrivateTmp), against a host program that holds the
# database with its own embedded engine:
#
#   tests/servico/bloqueio-segunda-copia.sh <built VELTRAX_Integrador> <built veltrax_hostdb_gerar>
#
# In a mount namespace of its own (its /tmp a fresh one, with the lock
# folder /tmp/firebird as the Firebird package makes it), a host stand-in
# (isql-fb as the user firebird) holds the stand-in's data database open;
# then the unit's command runs as a service user (nobody, in the group
# firebird as the install script makes it) with the /tmp the unit gives it:
# the host's, or a private one when the unit says PrivateTmp=yes. It must be
# refused as a second copy, in the engine's SuperServer mode (Debian's
# firebird.conf) and in Classic mode (a private copy of the engine's root
# folder with ServerMode = Classic, for both processes). A control case
# shows what the decision prevents: in Classic mode a process with a private
# /tmp opens the held file beside the holder.
#
# Needs root, unshare, isql-fb and the user firebird; exit code 77 (a skip
# for ctest) without them.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
integrador=$(realpath "${1:?usage: bloqueio-segunda-copia.sh <VELTRAX_Integrador> <veltrax_hostdb_gerar>}")
gerador=$(realpath "${2:?usage: bloqueio-segunda-copia.sh <VELTRAX_Integrador> <veltrax_hostdb_gerar>}")
unidade=$raiz/contrib/systemd/veltrax-integrador@.service

if [ "${BLOQUEIO_DENTRO:-}" != 1 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "needs root (a mount namespace, other users)"; exit 77; }
  command -v isql-fb >/dev/null && id -u firebird >/dev/null 2>&1 \
    || { echo "isql-fb or the user firebird is missing (package firebird3.0-utils, firebird3.0-server)"; exit 77; }
  unshare -m true 2>/dev/null || { echo "no mount namespace can be made here"; exit 77; }
  exec env BLOQUEIO_DENTRO=1 unshare -m bash "$0" "$@"
fi

# The unit's view of /tmp, and what it must allow then.
privado=nao
grep -qiE '^PrivateTmp=(yes|true|1|on)$' "$unidade" && privado=sim
echo "the unit's /tmp: $([ $privado = sim ] && echo private || echo "the host's")"
if [ $privado = nao ] && grep -qx 'ProtectSystem=strict' "$unidade"; then
  grep -E '^ReadWritePaths=' "$unidade" | grep -qE '(^ReadWritePaths=| )-?/tmp( |$)' \
    || { echo "FAILED: the unit shares the host's /tmp under ProtectSystem=strict without making it writable"; exit 1; }
fi

# This namespace's /tmp stands in for the host's.
mount -t tmpfs tmpfs /tmp
install -d -o firebird -g firebird -m 0770 /tmp/firebird
trabalho=$(mktemp -d /var/tmp/bloqueio-segunda-copia.XXXXXX)
segurando=""
trap '[ -z "$segurando" ] || kill "$segurando" 2>/dev/null; rm -rf "$trabalho"' EXIT
chmod 0755 "$trabalho"

# An engine root folder in Classic mode: Debian's, but for firebird.conf.
classico=$trabalho/firebird-classic
mkdir "$classico"
raiz_fb=$(dirname "$(dirname "$(find /usr/lib -path '*/firebird/3.0/plugins/libEngine12.so' | sed -n 1p)")")
for f in "$raiz_fb"/*; do [ "$(basename "$f")" = firebird.conf ] || ln -s "$f" "$classico/"; done
printf 'ServerMode = Classic\n' >"$classico/firebird.conf"

bancos=$trabalho/bancos
pasta=$trabalho/programa
"$gerador" "$bancos" --tamanho 2 --programa "$integrador" --pasta-programa "$pasta" >/dev/null
chown -R firebird:firebird "$bancos"
chmod 0770 "$bancos"
chmod 0660 "$bancos"/*.fdb
chown -R nobody "$pasta"
dados=$bancos/dados.fdb

# como_servico <FIREBIRD root or ""> <command...>: as the unit runs it.
como_servico() {
  local fb=$1
  shift
  local ambiente=(env -i PATH=/usr/bin:/bin ${fb:+FIREBIRD=$fb})
  local comando=(runuser -u nobody -G firebird -- "${ambiente[@]}" "$@")
  if [ $privado = sim ]; then
    (cd "$pasta" && unshare -m sh -c 'mount -t tmpfs tmpfs /tmp && exec "$@"' _ "${comando[@]}")
  else
    (cd "$pasta" && "${comando[@]}")
  fi
}

# segurar <FIREBIRD root or "">: the host stand-in holds the data database open.
segurar() {
  local fb=$1 i
  (echo 'SELECT 1 FROM RDB$DATABASE;'; sleep 300) \
    | runuser -u firebird -- env ${fb:+FIREBIRD=$fb} isql-fb -q -user SYSDBA "$dados" >"$trabalho/host.log" 2>&1 &
  segurando=$!
  for ((i = 0; i < 200; i++)); do
    for p in $(pgrep -x isql-fb || true); do
      ls -l "/proc/$p/fd" 2>/dev/null | grep -q " $dados\$" && return 0
    done
    sleep 0.05
  done
  echo "FAILED: the host stand-in did not open $dados"; cat "$trabalho/host.log"
  exit 1
}
soltar() {
  kill "$segurando" 2>/dev/null || true
  wait "$segurando" 2>/dev/null || true
  segurando=""
  # isql-fb is the pipe's last process: end it by the database it holds.
  for p in $(pgrep -x isql-fb || true); do
    ls -l "/proc/$p/fd" 2>/dev/null | grep -q " $dados\$" && kill "$p"
  done
  sleep 0.5
}

falhas=0
emuso="Os bancos de dados estão em uso por outro processo"
for modo in SuperServer Classic; do
  fb=""
  [ $modo = Classic ] && fb=$classico
  segurar "$fb"
  codigo=0
  saida=$(como_servico "$fb" ./VELTRAX_Integrador --sincronizar 2>&1) || codigo=$?
  if [ $codigo -eq 1 ] && grep -q "$emuso" <<<"$saida"; then
    echo "ok: $modo mode, host holding the database: the service's run is refused as a second copy"
  else
    echo "FAILED: $modo mode, host holding the database: the service's run (exit code $codigo) was not refused:"
    echo "$saida" | sed -n 1,20p
    falhas=$((falhas + 1))
  fi
  soltar
done

# The control: what a private /tmp would allow in Classic mode.
segurar "$classico"
codigo=0
saida=$( (cd "$pasta" && unshare -m sh -c 'mount -t tmpfs tmpfs /tmp && exec "$@"' _ \
  runuser -u firebird -- env -i PATH=/usr/bin:/bin FIREBIRD="$classico" isql-fb -q -user SYSDBA "$dados" \
  <<<'SELECT COUNT(*) FROM RDB$DATABASE;') 2>&1) || codigo=$?
soltar
if grep -q "already opened" <<<"$saida" || [ $codigo -ne 0 ]; then
  echo "FAILED: the control case: with a private /tmp in Classic mode the file was refused too; the test no longer" \
    "shows what the shared lock folder prevents: $saida"
  falhas=$((falhas + 1))
else
  echo "ok: control: in Classic mode a process with a private /tmp opens the held database beside the host"
fi

[ "$falhas" -eq 0 ] || exit 1
echo "the unit's lock-folder decision keeps a second copy off the host's database"
