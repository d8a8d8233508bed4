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

trabalho=$(mktemp -d /var/tmp/bloqueio-segunda-copia.XXXXXX)
segurando=""
trap 'exec 7>&-; [ -z "$segurando" ] || wait "$segurando"; rm -rf "$trabalho"' EXIT
chmod 0755 "$trabalho"
# The tree and its build may live under /tmp (a CI clone), which the next
# step hides: what the test runs from them is copied out first.
install -m 0755 "$integrador" "$trabalho/VELTRAX_Integrador"
install -m 0755 "$gerador" "$trabalho/veltrax_hostdb_gerar"
install -m 0755 "$raiz/scripts/sendQueue-local" "$trabalho/sendQueue-local"
integrador=$trabalho/VELTRAX_Integrador
gerador=$trabalho/veltrax_hostdb_gerar

# This namespace's /tmp stands in for the host's.
mount -t tmpfs tmpfs /tmp
install -d -o firebird -g firebird -m 0770 /tmp/firebird

# An engine root folder in Classic mode: a copy of Debian's (its links
# followed: the engine resolves its paths from the root it is given; the
# headers left out), but for firebird.conf.
classico=$trabalho/firebird-classic
mkdir "$classico"
raiz_fb=$(dirname "$(dirname "$(find /usr/lib -path '*/firebird/3.0/plugins/libEngine12.so' | sed -n 1p)")")
for f in "$raiz_fb"/*; do
  case $(basename "$f") in include|firebird.conf) ;; *) cp -rL "$f" "$classico/" ;; esac
done
printf 'ServerMode = Classic\n' >"$classico/firebird.conf"

bancos=$trabalho/bancos
pasta=$trabalho/programa
"$gerador" "$bancos" --tamanho 2 --programa "$integrador" --pasta-programa "$pasta" >/dev/null
isql-fb -q -user SYSDBA "$bancos/dados.fdb" <<<'CREATE TABLE T_BLOQUEIO (ID INTEGER PRIMARY KEY, V INTEGER);
COMMIT; INSERT INTO T_BLOQUEIO VALUES (1, 0); COMMIT;'
chown -R firebird:firebird "$bancos"
chmod 0770 "$bancos"
chmod 0660 "$bancos"/*.fdb
# The transmitter is in place and every address of the program points at a
# closed port on loopback: nothing leaves this machine.
install -D -m 0755 "$trabalho/sendQueue-local" "$pasta/Veltrax/sendQueue"
chown -R nobody "$pasta"
dados=$bancos/dados.fdb

# como_servico <FIREBIRD root or ""> <command...>: as the unit runs it.
como_servico() {
  local fb=$1
  shift
  local ambiente=(env -i PATH=/usr/bin:/bin ${fb:+FIREBIRD=$fb} VELTRAX_ATUALIZACAO_URL=http://127.0.0.1:9
    VELTRAX_S3_ENDPOINT=http://127.0.0.1:9)
  local comando=(runuser -u nobody -G firebird -- "${ambiente[@]}" "$@")
  if [ $privado = sim ]; then
    (cd "$pasta" && unshare -m sh -c 'mount -t tmpfs tmpfs /tmp && exec "$@"' _ "${comando[@]}")
  else
    (cd "$pasta" && "${comando[@]}")
  fi
}

# segurar <FIREBIRD root or "">: the host stand-in holds the data database
# open, reading its commands from a pipe; soltar closes the pipe, and
# isql-fb ends at the end of its input.
segurar() {
  local fb=$1 i
  rm -f "$trabalho/comandos"
  mkfifo -m 0644 "$trabalho/comandos"
  runuser -u firebird -- env ${fb:+FIREBIRD=$fb} isql-fb -q -user SYSDBA "$dados" <"$trabalho/comandos" \
    >"$trabalho/host.log" 2>&1 &
  segurando=$!
  exec 7>"$trabalho/comandos"
  echo 'SELECT 1 FROM RDB$DATABASE;' >&7
  for ((i = 0; i < 200; i++)); do
    grep -q "^ *1 *$" "$trabalho/host.log" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "FAILED: the host stand-in did not open $dados:"; cat "$trabalho/host.log"
  exit 1
}
soltar() {
  exec 7>&-
  wait "$segurando" || true
  segurando=""
}

falhas=0
emuso="Os bancos de dados estão em uso por outro processo"
# SuperServer (Debian's firebird.conf): one process holds the file; the
# service's run is refused as a second copy.
segurar ""
codigo=0
saida=$(como_servico "" ./VELTRAX_Integrador --sincronizar 2>&1) || codigo=$?
soltar
if [ $codigo -eq 1 ] && grep -q "$emuso" <<<"$saida"; then
  echo "ok: SuperServer mode, host holding the database: the service's run is refused as a second copy"
else
  echo "FAILED: SuperServer mode, host holding the database: the service's run (exit code $codigo) was not refused:"
  echo "$saida" | sed -n 1,20p
  falhas=$((falhas + 1))
fi

# Classic: processes share a file by the lock table in the lock folder.
# The host holds a row lock; a process with the service's view of /tmp
# must meet it (a lock conflict), one with a private /tmp would not.
atualizar='SET TRANSACTION NO WAIT; UPDATE T_BLOQUEIO SET V = V + 1 WHERE ID = 1;'
segurar "$classico"
echo "$atualizar" >&7
sleep 0.5
saida=$(como_servico "$classico" isql-fb -q -user SYSDBA "$dados" <<<"$atualizar" 2>&1) || true
if grep -qi "lock conflict\|deadlock" <<<"$saida"; then
  echo "ok: Classic mode, host holding a row lock: the service's engine meets it (one lock table)"
else
  echo "FAILED: Classic mode: the service's engine did not see the host's row lock: $saida"
  falhas=$((falhas + 1))
fi
# The control: what a private /tmp would allow.
saida=$( (cd "$pasta" && unshare -m sh -c 'mount -t tmpfs tmpfs /tmp && exec "$@"' _ \
  runuser -u firebird -- env -i PATH=/usr/bin:/bin FIREBIRD="$classico" isql-fb -q -user SYSDBA "$dados" \
  <<<"$atualizar") 2>&1) || true
soltar
if grep -qi "lock conflict\|deadlock\|already opened" <<<"$saida"; then
  echo "FAILED: the control: a process with a private /tmp met the host's lock too; the test no longer shows" \
    "what the shared lock folder prevents: $saida"
  falhas=$((falhas + 1))
else
  echo "ok: control: in Classic mode a process with a private /tmp updates the row the host holds locked"
fi

[ "$falhas" -eq 0 ] || exit 1
echo "the unit's lock-folder decision keeps a second process off the host's database, or in its lock table"
