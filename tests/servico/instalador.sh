#!/usr/bin/env bash
# The service installer and remover as an operator meets them, from the
# layout "cmake --install --prefix /usr/local" makes:
#
#   tests/servico/instalador.sh <source tree> <build folder>
#
# On a throw-away copy of this machine's /etc, /srv, /usr/local and /var
# (overlays in a mount namespace of its own, a fresh /tmp with the engine's
# lock folder): nothing of the machine changes. Against the stand-in host
# databases (owned by firebird, 0660 in a 0770 folder), a local update
# bucket and the suite's local S3 storage (VELTRAX_TEST_S3; a closed
# loopback port without it), it checks:
#   - installed before config/talu.ini exists, and again with a talu.ini
#     the service user cannot yet use (--ativar), the timer is not enabled
#     and the installer says what is missing and the command to run; a
#     full second run enables it;
#   - an installed program whose --versao is newer (it updated itself) is
#     kept, an older one replaced, and --substituir-programa replaces it;
#   - the operator's drop-in (systemctl edit) survives a second install and
#     the removal;
#   - the monitoring check runs for a member of veltrax-monitor through
#     sudo, for nobody else; while a run holds the run lock it reports
#     UNKNOWN without opening the databases, and a run started while the
#     lock is held waits for it and succeeds;
#   - carga-inicial waits for a run under way and runs the load with the
#     environment file's variables, as the service user;
#   - --apagar-pasta refuses, removing nothing, while the queue folder holds
#     documents; --descartar-fila deletes them;
#   - after a removal, installing again from the prefix works (the prefix's
#     own commands are still there).
# Needs root, unshare, overlayfs, sudo, isql-fb and the user firebird; exit
# code 77 (a skip for ctest) without them.
set -euo pipefail
fonte=$(cd "${1:?usage: instalador.sh <source tree> <build folder>}" && pwd)
build=$(cd "${2:?usage: instalador.sh <source tree> <build folder>}" && pwd)

if [ "${INSTALADOR_DENTRO:-}" != 1 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "needs root (a mount namespace, users, /etc)"; exit 77; }
  for c in unshare runuser flock sudo isql-fb python3; do
    command -v "$c" >/dev/null || { echo "$c is not installed"; exit 77; }
  done
  id -u firebird >/dev/null 2>&1 || { echo "the user firebird is missing (package firebird3.0-server)"; exit 77; }
  # A chroot (a fresh-machine check) cannot make its root's mounts private.
  unshare -m --propagation private true 2>/dev/null ||
    { echo "no mount namespace with private mounts can be made here (a chroot?)"; exit 77; }
  camadas=$(mktemp -d "$build/servico-instalador.XXXXXX")
  trap 'rm -rf "$camadas"' EXIT
  codigo=0
  INSTALADOR_DENTRO=1 CAMADAS=$camadas unshare -m --propagation private bash "$0" "$@" || codigo=$?
  exit $codigo
fi

for d in /etc /srv /usr/local /var; do
  mkdir -p "$CAMADAS/$d/u" "$CAMADAS/$d/w" "$d"
  mount -t overlay overlay -o "lowerdir=$d,upperdir=$CAMADAS$d/u,workdir=$CAMADAS$d/w" "$d" 2>/dev/null \
    || { echo "overlayfs cannot be mounted on $d here"; exit 77; }
done
# A private /tmp hides what lies under it (a clone checked out there): the
# source tree and the build are bound back at their own paths.
manter=()
for p in "$fonte" "$build"; do [[ "$p" == /tmp/* ]] && manter+=("$p"); done
for i in "${!manter[@]}"; do
  mkdir -p "/run/veltrax-instalador/$i" && mount --bind "${manter[$i]}" "/run/veltrax-instalador/$i"
done
mount -t tmpfs tmpfs /tmp
for i in "${!manter[@]}"; do
  mkdir -p "${manter[$i]}" && mount --bind "/run/veltrax-instalador/$i" "${manter[$i]}"
done
mkdir -p /run/sudo && mount -t tmpfs tmpfs /run/sudo
install -d -o firebird -g firebird -m 0770 /tmp/firebird
servidores=()
trap 'for p in "${servidores[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

falhas=0
confere() {  # confere <description> <command...>
  local oque=$1
  shift
  if "$@"; then echo "ok: $oque"; else echo "FAILED: $oque"; falhas=$((falhas + 1)); fi
}
tem() { grep -qF -- "$2" <<<"$1"; }  # tem <text> <fixed string>

nome=teste
pasta=/srv/veltrax-integrador/$nome
bancos=/srv/talu
unidades=/etc/systemd/system
dropin=$unidades/veltrax-integrador@$nome.service.d
link=$unidades/timers.target.wants/veltrax-integrador@$nome.timer
libexec=/usr/local/libexec/veltrax-integrador
instalar=/usr/local/share/veltrax-integrador/instalar-servico.sh
remover=/usr/local/share/veltrax-integrador/remover-servico.sh
env=/etc/veltrax-integrador/$nome.env
programa=/usr/local/lib/veltrax-integrador/VELTRAX_Integrador

# instalar_ <arguments>: the installer's output; its exit code in $codigo.
instalar_() { codigo=0; saida=$(bash "$instalar" "$@" 2>&1 </dev/null) || codigo=$?; echo "$saida" | sed 's/^/    | /'; }
remover_() { codigo=0; saida=$(bash "$remover" "$@" 2>&1 </dev/null) || codigo=$?; echo "$saida" | sed 's/^/    | /'; }

echo "== The prefix, the host's databases, a local update bucket"
cmake --install "$build" --prefix /usr/local >/tmp/install.log 2>&1 || { cat /tmp/install.log; exit 1; }
/usr/local/bin/veltrax_hostdb_gerar "$bancos" --tamanho 5 --programa "$programa" --pasta-programa /srv/modelo >/dev/null
# The host's own group, not the engine's: the service user gets it only from the installer.
groupadd --system talu
chown -R firebird:talu "$bancos"
chmod 0770 "$bancos"
chmod 0660 "$bancos"/*.fdb
bucket=$(bash "$fonte/scripts/start-bucket-atualizacoes.sh" /srv/bucket)
servidores+=("$(sed -n 2p <<<"$bucket")")
s3=${VELTRAX_TEST_S3:-http://127.0.0.1:9}

echo "== Installed before config/talu.ini exists"
instalar_ "$pasta" --nome "$nome"
confere "the installer ends well" [ "$codigo" -eq 0 ]
confere "it says the configuration is missing and the timer is not enabled" \
  tem "$saida" "timer NOT enabled: the configuration $pasta/config/talu.ini does not exist yet"
confere "it gives the command that enables the timer" tem "$saida" "$instalar $pasta --nome $nome --ativar"
confere "the timer is not enabled" [ ! -e "$link" ]

echo "== talu.ini written, but the service user cannot open the database yet: --ativar"
install -d -o veltrax -g veltrax -m 0700 "$pasta/config"
install -o veltrax -g veltrax -m 0600 /srv/modelo/config/talu.ini "$pasta/config/talu.ini"
instalar_ "$pasta" --nome "$nome" --ativar
confere "--ativar: the timer is still not enabled, with the program's reason" \
  bash -c '[ ! -e "$1" ] && grep -q "timer NOT enabled: .*--estado.* exit code 1" <<<"$2" && grep -q "ERRO 1" <<<"$2"' _ "$link" "$saida"

echo "== A full second run grants the database and enables the timer"
printf 'VELTRAX_ATUALIZACAO_URL=%s\nVELTRAX_S3_ENDPOINT=%s\nVELTRAX_CARGA_INICIAL_ESPERA=0\n' \
  "$(sed -n 1p <<<"$bucket")" "$s3" >>"$env"
instalar_ "$pasta" --nome "$nome"
confere "the timer is enabled" bash -c '[ -L "$1" ] && grep -q "^timer enabled: " <<<"$2"' _ "$link" "$saida"
confere "the prefix's commands are used in place, not copied" bash -c '! grep -q "written: $1" <<<"$2"' _ "$libexec" "$saida"

echo "== An installed program that updated itself is not downgraded"
versao=$("$programa" --versao)
falso() {  # falso <version>: a program in place that answers --versao so
  printf '#!/bin/sh\n[ "$1" = --versao ] && echo %s\nexit 0\n' "$1" >"$pasta/VELTRAX_Integrador"
  chown veltrax:veltrax "$pasta/VELTRAX_Integrador"
  chmod 0755 "$pasta/VELTRAX_Integrador"
}
# installed version | option | kept?
while read -r instalada opcao mantido; do
  falso "$instalada"
  [ "$opcao" != - ] || opcao=""
  instalar_ "$pasta" --nome "$nome" $opcao
  if [ "$mantido" = sim ]; then
    confere "installed $instalada, given $versao $opcao: kept, and said so" bash -c \
      'grep -q "echo $1" "$2/VELTRAX_Integrador" && grep -q "program kept: .*version $1, newer than the $3 given" <<<"$4"' \
      _ "$instalada" "$pasta" "$versao" "$saida"
  else
    confere "installed $instalada, given $versao $opcao: replaced" cmp -s "$programa" "$pasta/VELTRAX_Integrador"
  fi
done <<TXT
99.99 - sim
0.01 - nao
99.99 --substituir-programa nao
TXT

echo "== The operator's drop-in survives the installer"
printf '[Service]\nTimeoutStartSec=120min\n' >"$dropin/override.conf"
cp "$dropin/override.conf" /tmp/override.antes
instalar_ "$pasta" --nome "$nome"
confere "override.conf is untouched by a second install" cmp -s "$dropin/override.conf" /tmp/override.antes

echo "== The monitoring check, as another user"
useradd --system --no-create-home monitor-teste
useradd --system --no-create-home estranho-teste
usermod -aG veltrax-monitor monitor-teste
verificar() {  # verificar <user> <arguments...>: its line in $saida, its exit code in $codigo
  local u=$1
  shift
  codigo=0
  saida=$(cd / && runuser -u "$u" -- "$@" 2>&1) || codigo=$?
  echo "    | $saida (exit code $codigo)"
}
verificar monitor-teste sudo -n -u veltrax "$libexec/verificar" "$nome"
confere "a member of veltrax-monitor gets the check's line (not UNKNOWN)" \
  bash -c '[ "$1" -le 2 ] && grep -q "^VELTRAX \(OK\|WARNING\|CRITICAL\) - " <<<"$2"' _ "$codigo" "$saida"
verificar root "$libexec/verificar" "$nome"
confere "root runs it directly (as the service user) and gets the check's line" \
  bash -c '[ "$1" -le 2 ] && grep -q "^VELTRAX \(OK\|WARNING\|CRITICAL\) - " <<<"$2"' _ "$codigo" "$saida"
verificar estranho-teste sudo -n -u veltrax "$libexec/verificar" "$nome"
confere "a user outside the group is refused by sudo" bash -c '[ "$1" -ne 0 ] && ! grep -q "^VELTRAX" <<<"$2"' _ "$codigo" "$saida"
verificar monitor-teste "$libexec/verificar" "$nome"
confere "without sudo: UNKNOWN, saying how to run it" bash -c '[ "$1" -eq 3 ] && grep -q "sudo -u veltrax" <<<"$2"' _ "$codigo" "$saida"

# segurar <seconds>: a run stand-in holds the run lock that long (in the
# background), and notes in /tmp/liberado when it let go.
segurar() {
  rm -f /tmp/liberado
  runuser -u veltrax -- flock "$pasta/execucao.lock" sh -c 'sleep "$1"; date +%s.%N >/tmp/liberado' _ "$1" 2>/dev/null &
  segurando=$!
  for _ in $(seq 50); do
    runuser -u veltrax -- flock -n "$pasta/execucao.lock" true || return 0
    sleep 0.1
  done
  echo "FAILED: the stand-in did not take the lock"; exit 1
}
segurar 30
inicio=$(date +%s)
verificar monitor-teste sudo -n -u veltrax "$libexec/verificar" "$nome" --espera 2
confere "during a run: UNKNOWN after the wait, saying a run is under way" \
  bash -c '[ "$1" -eq 3 ] && grep -q "^VELTRAX UNKNOWN - uma sincronização está em andamento" <<<"$2" && [ $(($(date +%s) - $3)) -ge 2 ]' \
  _ "$codigo" "$saida" "$inicio"
kill "$segurando"; wait "$segurando" 2>/dev/null || true

echo "== A run started while the lock is held waits for it (the unit's command line, as the service user)"
comando=$(sed -n 's/^ExecStart=\(.\)/\1/p' "$dropin/instalacao.conf")
variaveis=()
while IFS= read -r l; do [[ $l =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] && variaveis+=("$l"); done <"$env"
segurar 6
codigo=0
(cd "$pasta" && eval "runuser -u veltrax -- env -i PATH=/usr/bin:/bin \"\${variaveis[@]}\" $comando") >/tmp/execucao.log 2>&1 &
execucao=$!
sleep 1.5
# While the stand-in still holds the lock, no program of the service user runs.
retido=$([ ! -e /tmp/liberado ] && ! pgrep -u veltrax -x VELTRAX_Integra >/dev/null && echo sim || echo nao)
wait "$execucao" || codigo=$?
sed 's/^/    | /' /tmp/execucao.log | sed -n 1,20p
confere "while the lock is held, the run waits without starting the program" [ "$retido" = sim ]
confere "once the lock is let go, the run is made (exit code 0)" [ "$codigo" -eq 0 ]
confere "its end row is written" bash -c '/usr/local/bin/veltrax_hostdb_gerar --resumo "$1" | grep -q "2\.00"' _ "$bancos"

echo "== The initial load, as the service runs the program, after a run under way"
segurar 3
codigo=0
saida=$(timeout 120 "$libexec/carga-inicial" "$nome" 2>&1) || codigo=$?
fim=$(date +%s.%N)
sed 's/^/    | /' <<<"$saida" | sed -n 1,30p
confere "it said it waits for the run, and the load ran (exit code 0) after it" \
  bash -c '[ "$1" -eq 0 ] && grep -q "a synchronisation is under way" <<<"$2" && [ -s /tmp/liberado ] &&
  python3 -c "import sys; sys.exit(float(sys.argv[1]) < float(sys.argv[2]))" "$3" "$(cat /tmp/liberado)"' _ "$codigo" "$saida" "$fim"
confere "the load wrote its CARGA row" bash -c '/usr/local/bin/veltrax_hostdb_gerar --resumo "$1" | grep -q "CARGA"' _ "$bancos"
confere "what it made belongs to the service user" bash -c '[ -z "$(find "$1/Veltrax" ! -user veltrax)" ]' _ "$pasta"

echo "== Removal with documents in the queue folder"
echo '{}' >"$pasta/Veltrax/fila/CLIENTES_1;99_1.json"
chown veltrax:veltrax "$pasta/Veltrax/fila/CLIENTES_1;99_1.json"
remover_ "$nome" --apagar-pasta
confere "--apagar-pasta refuses while documents wait, and removes nothing" bash -c \
  '[ "$1" -eq 1 ] && grep -q "holds 1 document(s) not yet delivered" <<<"$2" && [ -f "$3/instalacao.conf" ] && [ -L "$4" ] &&
   [ -f "$5/Veltrax/fila/CLIENTES_1;99_1.json" ]' _ "$codigo" "$saida" "$dropin" "$link" "$pasta"
remover_ "$nome" --apagar-pasta --descartar-fila
confere "--descartar-fila: removed, the queue folder deleted" bash -c '[ "$1" -eq 0 ] && [ ! -e "$2/Veltrax" ] && [ ! -e "$3" ]' \
  _ "$codigo" "$pasta" "$link"
confere "the operator's drop-in is kept and named" bash -c 'cmp -s "$1/override.conf" /tmp/override.antes && grep -q "kept, the operator" <<<"$2"' \
  _ "$dropin" "$saida"
confere "the monitoring rule is gone" [ ! -e "/etc/sudoers.d/veltrax-integrador-$nome" ]
for c in encerrar-restantes verificar carga-inicial como-servico.sh; do
  confere "the prefix's $c is still there" [ -f "$libexec/$c" ]
done

echo "== Installed again from the prefix after the removal"
instalar_ "$pasta" --nome "$nome"
confere "the second installation ends well and enables the timer" bash -c '[ "$1" -eq 0 ] && [ -L "$2" ]' _ "$codigo" "$link"
remover_ "$nome"
confere "removed again" [ "$codigo" -eq 0 ]

[ "$falhas" -eq 0 ] || { echo "$falhas check(s) of the service installer failed"; exit 1; }
echo "service installer: every check passed"
