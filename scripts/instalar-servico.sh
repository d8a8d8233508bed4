#!/usr/bin/env bash
# Installs the integrator as a scheduled service of this Linux machine (as
# root): one synchronisation ("VELTRAX_Integrador --sincronizar") every 15
# minutes through systemd, for one installation NAME.
#
#   scripts/instalar-servico.sh <program folder> [--nome NAME] [--usuario USER]
#                               [--programa FILE] [--gravavel FOLDER]...
#
# - the system user USER (default veltrax) is created when missing;
# - the built program (build/startup/VELTRAX_Integrador, or --programa) is put in
#   the program folder, which it owns with its contents (folders 0700);
# - an existing config/talu.ini is kept; without one the script says how to
#   write it;
# - /etc/veltrax-integrador/NAME.env receives the installation's variables
#   (commented examples; an existing one is kept);
# - the units veltrax-integrador@.service and veltrax-integrador@.timer
#   (contrib/systemd/) go to /etc/systemd/system with a drop-in for NAME
#   naming its folder, its user and the folders it writes (the program
#   folder, the data database's folder from talu.ini, each --gravavel), and
#   the timer of NAME is enabled (and started when systemd runs).
# NAME defaults to the program folder's name. Several installations on one
# machine each have their own NAME and folder. scripts/remover-servico.sh
# undoes it.
source "$(dirname "$0")/comum.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
# From the source tree (scripts/) or from an installed prefix (share/veltrax-integrador/).
if [ -f "$raiz/contrib/systemd/veltrax-integrador@.service" ]; then
  programa_padrao=$raiz/build/startup/VELTRAX_Integrador unidades_origem=$raiz/contrib/systemd
else
  prefixo=$(cd "$(dirname "$0")/../.." && pwd)
  programa_padrao=$prefixo/lib/veltrax-integrador/VELTRAX_Integrador unidades_origem=$prefixo/lib/systemd/system
fi

uso() {
  sed -n 's/^#   //p' "$0" | sed -n 1,2p >&2
  falhar "$1" "Run it as shown above."
}

pasta="" nome="" usuario=veltrax programa=$programa_padrao
gravaveis=()
while [ $# -gt 0 ]; do
  case $1 in
    --nome|--usuario|--programa|--gravavel)
      [ $# -ge 2 ] || uso "$1 needs a value"
      case $1 in
        --nome) nome=$2 ;; --usuario) usuario=$2 ;; --programa) programa=$2 ;; --gravavel) gravaveis+=("$2") ;;
      esac
      shift 2 ;;
    -*) uso "unknown option $1" ;;
    *) [ -z "$pasta" ] || uso "more than one program folder"; pasta=$1; shift ;;
  esac
done
[ -n "$pasta" ] || uso "the program folder is missing"
[ "$(id -u)" -eq 0 ] || falhar "this needs root" "Run it as root (sudo bash scripts/instalar-servico.sh ...)."
mkdir -p "$pasta"
pasta=$(cd "$pasta" && pwd -P)
[ -n "$nome" ] || nome=$(basename "$pasta")

# Names and paths go into unit files unquoted: plain characters only.
[[ $nome =~ ^[A-Za-z0-9_.-]+$ ]] || falhar "the name \"$nome\" has characters a unit name cannot take" \
  "Give --nome with letters, digits, '.', '_' or '-' only."
[[ $usuario =~ ^[a-z_][a-z0-9_-]*$ ]] || falhar "\"$usuario\" is not a user name" "Give --usuario a plain user name."
for p in "$pasta" "${gravaveis[@]}"; do
  [[ $p =~ ^/[A-Za-z0-9_./-]*$ ]] || falhar "the folder \"$p\" has blanks or other special characters" \
    "Use a folder whose path has letters, digits, '.', '_', '-' and '/' only."
done
case $pasta/ in
  /home/*|/root/*) falhar "the program folder $pasta is under /home or /root, which the service cannot see" \
    "Use a folder such as /srv/veltrax-integrador/$nome." ;;
  /|/usr/*|/etc/*|/bin/*|/sbin/*|/lib*|/proc/*|/sys/*|/dev/*|/run/*|/boot/*) falhar \
    "the program folder $pasta is a system folder" "Use a folder of its own, such as /srv/veltrax-integrador/$nome." ;;
esac
[ -f "$programa" ] || falhar "the built program $programa is missing" \
  "Build it first (bash scripts/compilar.sh VELTRAX_Integrador), or name it with --programa."

unidades=/etc/systemd/system
dropin=$unidades/veltrax-integrador@$nome.service.d
outra=$(grep -ls "^WorkingDirectory=$pasta\$" "$unidades"/veltrax-integrador@*.service.d/instalacao.conf 2>/dev/null \
  | grep -v "^$dropin/" || true)
[ -z "$outra" ] || falhar "the folder $pasta already belongs to another installation ($outra)" \
  "Give each installation a folder of its own."

# The user.
usuario_criado=nao
if ! id -u "$usuario" >/dev/null 2>&1; then
  useradd --system --user-group --home-dir /nonexistent --no-create-home --shell /usr/sbin/nologin \
    --comment "VELTRAX Integrador" "$usuario"
  usuario_criado=sim
  echo "user $usuario created (system user, no login)"
elif [ -f "$dropin/instalacao.conf" ] && grep -q "^# usuario-criado: sim" "$dropin/instalacao.conf"; then
  usuario_criado=sim  # installed again: the earlier run created it
fi
grupo=$(id -gn "$usuario")

# The program folder.
install -m 0755 "$programa" "$pasta/VELTRAX_Integrador.novo"
mv -f "$pasta/VELTRAX_Integrador.novo" "$pasta/VELTRAX_Integrador"
chown -R "$usuario:$grupo" "$pasta"
chmod 0700 "$pasta"
find "$pasta" -mindepth 1 -type d -exec chmod 0700 {} +
echo "program folder: $pasta (owner $usuario, folders 0700)"

ini=$pasta/config/talu.ini
bancos=()
if [ -f "$ini" ]; then
  echo "configuration kept: $ini"
  # [FMORV] Banco_DatabaseName: a file path (embedded engine) or host:path (a server).
  banco=$(tr -d '\r' <"$ini" | awk -F= '/^\[/{s=($0=="[FMORV]")} s && $1=="Banco_DatabaseName"{sub(/^[^=]*=/,""); print; exit}')
  if [[ $banco == /* ]]; then
    bancos+=("$(dirname "$banco")")
    runuser -u "$usuario" -- test -w "$banco" || echo "WARNING: $usuario cannot write $banco: the embedded engine" \
      "needs to (chown $usuario, or add $usuario to the file's group)." >&2
  fi
else
  cat <<TXT
no configuration yet: write $ini naming the data database, for example
    mkdir -p $pasta/config
    printf '[FMORV]\\r\\nBanco_DatabaseName=/srv/talu/dados.fdb\\r\\n' > $ini
    chown -R $usuario:$grupo $pasta/config
(or host:/path for a Firebird server), then run this script again so that the service may write the database's folder.
TXT
fi

# The environment file.
mkdir -p /etc/veltrax-integrador
env=/etc/veltrax-integrador/$nome.env
if [ -f "$env" ]; then
  echo "environment file kept: $env"
else
  cat >"$env" <<TXT
# Variables of the VELTRAX Integrador "$nome" ($pasta), one NAME=value a line.
# Read by the service veltrax-integrador@$nome (systemd EnvironmentFile) and
# by the cron line of the README. See VELTRAX_Integrador --help.
#
# Private S3-compatible storage for the attachments:
#VELTRAX_S3_ENDPOINT=https://s3.example.com
# Private mirror of the update bucket:
#VELTRAX_ATUALIZACAO_URL=https://espelho.example.com/veltrax-atualizacoes
# The proxy of the downloads (user and password percent-encoded), and the
# hosts reached without it:
#https_proxy=http://usuario:senha@proxy.example.com:3128
#no_proxy=localhost,127.0.0.1
# Days the run logs and error reports are kept (0: for ever):
#VELTRAX_LOGS_DIAS=90
# Time limit of one transmitter run, in whole minutes:
#VELTRAX_TRANSMISSOR_LIMITE=30
# Time zone of the dates in the run log and the status report:
#TZ=America/Sao_Paulo
TXT
  echo "environment file written: $env"
fi
# It may hold a proxy password: readable by root and the service's group.
chown "root:$grupo" "$env"
chmod 0640 "$env"

# The units and this installation's drop-in.
install -m 0644 "$unidades_origem/veltrax-integrador@.service" "$unidades_origem/veltrax-integrador@.timer" \
  "$unidades/"
mkdir -p "$dropin"
{
  echo "# Written by scripts/instalar-servico.sh for the installation $nome."
  echo "# usuario-criado: $usuario_criado"
  echo "[Service]"
  echo "User=$usuario"
  echo "Group=$grupo"
  echo "WorkingDirectory=$pasta"
  echo "ExecStart="
  echo "ExecStart=$pasta/VELTRAX_Integrador --sincronizar"
  echo "ReadWritePaths=$pasta${bancos[*]:+ ${bancos[*]}}${gravaveis[*]:+ ${gravaveis[*]}}"
} >"$dropin/instalacao.conf"
chmod 0644 "$dropin/instalacao.conf"
echo "units installed: $unidades/veltrax-integrador@.service, veltrax-integrador@.timer, $dropin/instalacao.conf"

timer=veltrax-integrador@$nome.timer
if [ -d /run/systemd/system ]; then
  systemctl daemon-reload
  systemctl enable --now "$timer"
  echo "timer enabled and started: $timer (systemctl list-timers $timer)"
elif command -v systemctl >/dev/null 2>&1; then
  systemctl --root=/ enable "$timer" >/dev/null 2>&1 || {
    mkdir -p "$unidades/timers.target.wants"
    ln -sf "$unidades/veltrax-integrador@.timer" "$unidades/timers.target.wants/$timer"
  }
  echo "timer enabled: $timer (systemd is not running here: it starts with the next boot)"
else
  echo "systemd is not installed: the units are in place, but nothing starts them; see the README's cron line."
fi
echo "one run by hand, as the service makes it: systemctl start veltrax-integrador@$nome.service;" \
  "its messages: journalctl -u veltrax-integrador@$nome.service"
