#!/usr/bin/env bash
# Installs the integrator as a scheduled service of this Linux machine (as
# root): one synchronisation ("VELTRAX_Integrador --sincronizar") every 15
# minutes through systemd, for one installation NAME.
#
#   scripts/instalar-servico.sh <program folder> [--nome NAME] [--usuario USER]
#                               [--programa FILE] [--gravavel FOLDER]... [--substituir-programa]
#   scripts/instalar-servico.sh <program folder> [--nome NAME] --ativar
#
# - the system user USER (default veltrax) is created when missing;
# - the built program (build/startup/VELTRAX_Integrador, or --programa) is put in
#   the program folder; a folder the script creates belongs to USER (0700);
#   a program there whose --versao is newer (it updated itself) is kept,
#   unless --substituir-programa asks for the one given;
# - nothing that exists is taken from its owner: owners and modes stay, and
#   USER is given the access it lacks (the program folder, config/, the
#   folders Veltrax/ and logs/, the database files and their folders, the
#   engine's lock folder) by joining a file's group or by an access list
#   entry, each grant printed (scripts/acesso-servico.sh); where that cannot
#   be done it stops and says what to do;
# - an existing config/talu.ini is kept; without one the script says how to
#   write it;
# - /etc/veltrax-integrador/NAME.env receives the installation's variables
#   (commented examples; an existing one is kept);
# - the units veltrax-integrador@.service and veltrax-integrador@.timer
#   (contrib/systemd/) go to /etc/systemd/system with a drop-in for NAME
#   naming its folder, its user and the folders it writes (the program
#   folder, the data database's folder from talu.ini, each --gravavel); the
#   operator's own settings go to another drop-in (systemctl edit), which
#   this script never touches;
# - the commands verificar (the monitoring check, which the members of the
#   group veltrax-monitor may run as USER through sudo) and carga-inicial
#   go to /usr/local/libexec/veltrax-integrador beside the clean-up;
# - the timer of NAME is enabled (and started when systemd runs) only once
#   the service user's "VELTRAX_Integrador --estado" opens the databases:
#   until then the script says what is missing, and --ativar (or running it
#   again) enables the timer once it is there. --ativar does only that.
# NAME defaults to the program folder's name. Several installations on one
# machine each have their own NAME and folder. Run again, it changes nothing
# that is already as it should be. scripts/remover-servico.sh undoes it.
source "$(dirname "$0")/comum.sh"
source "$(dirname "$0")/acesso-servico.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
# From the source tree (scripts/) or from an installed prefix (share/veltrax-integrador/).
if [ -f "$raiz/contrib/systemd/veltrax-integrador@.service" ]; then
  programa_padrao=$raiz/build/startup/VELTRAX_Integrador unidades_origem=$raiz/contrib/systemd
  restantes_origem=$raiz/contrib/systemd/encerrar-restantes
else
  prefixo=$(cd "$(dirname "$0")/../.." && pwd)
  programa_padrao=$prefixo/lib/veltrax-integrador/VELTRAX_Integrador unidades_origem=$prefixo/lib/systemd/system
  restantes_origem=$prefixo/libexec/veltrax-integrador/encerrar-restantes
fi
# The commands the units and the operator run, all in the clean-up's folder.
comandos_origem=$(dirname "$restantes_origem")
COMANDOS="encerrar-restantes verificar carga-inicial como-servico.sh"
source "$comandos_origem/como-servico.sh"

uso() {
  sed -n 's/^#   //p' "$0" | sed -n 1,3p >&2
  falhar "$1" "Run it as shown above."
}

pasta="" nome="" usuario=veltrax programa=$programa_padrao substituir=nao ativar=nao
gravaveis=()
while [ $# -gt 0 ]; do
  case $1 in
    --substituir-programa) substituir=sim; shift ;;
    --ativar) ativar=sim; shift ;;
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
pasta=$(realpath -m "$pasta")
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
unidades=/etc/systemd/system
dropin=$unidades/veltrax-integrador@$nome.service.d
timer=veltrax-integrador@$nome.timer
instalador=$(realpath "$0")

# pronta: whether the service user's "--estado" opens the configuration and
# the databases, as a run of the service would (its folder, its variables,
# the run lock, so that a run under way is not disturbed); the reason in
# $motivo otherwise. Needs pasta, usuario and variaveis (instalacao_ler).
pronta() {
  if [ ! -f "$pasta/config/talu.ini" ]; then
    motivo="the configuration $pasta/config/talu.ini does not exist yet"
    return 1
  fi
  local saida codigo=0
  saida=$(cd "$pasta" && runuser -u "$usuario" -- flock -E 75 -w 120 execucao.lock \
    env -i PATH="$caminho_padrao" "${variaveis[@]}" timeout 60 ./VELTRAX_Integrador --estado 2>&1 >/dev/null) || codigo=$?
  case $codigo in
    0|3) return 0 ;;  # 3: another process (the host) holds the databases now: they open
    75) motivo="a synchronisation held the databases for 2 minutes, so they could not be tried" ;;
    *) motivo="the service user's \"VELTRAX_Integrador --estado\" ended with exit code $codigo:"$'\n'"$(sed 's/^/    /' <<<"$saida")" ;;
  esac
  return 1
}

# ativar_timer: enables (and, with systemd running, starts) the timer once
# the installation is ready; otherwise says what is missing and how to
# enable it later.
ativar_timer() {
  local ativo=nao
  [ -L "$unidades/timers.target.wants/$timer" ] && ativo=sim
  instalacao_ler "$nome"
  ambiente_ler "$nome"
  if ! pronta; then
    if [ $ativo = sim ]; then
      printf 'WARNING: the timer %s is enabled, and its runs fail until this is mended: %s\n' "$timer" "$motivo"
    else
      printf 'timer NOT enabled: %s\n' "$motivo"
      printf 'When that is mended, run this script again as before (it also gives the service user the databases\n'
      printf 'talu.ini names), or enable the timer alone with:\n    bash %s %s --nome %s --ativar\n' "$instalador" "$pasta" "$nome"
    fi
    return 0
  fi
  if [ -d /run/systemd/system ]; then
    systemctl daemon-reload
    systemctl is-enabled --quiet "$timer" 2>/dev/null || systemctl enable "$timer"
    systemctl is-active --quiet "$timer" || systemctl start "$timer"
    echo "timer enabled and started: $timer"
  elif [ $ativo = nao ]; then
    mkdir -p "$unidades/timers.target.wants"
    ln -s "$unidades/veltrax-integrador@.timer" "$unidades/timers.target.wants/$timer"
    echo "timer enabled: $timer (systemd is not running here: it starts with the next boot)"
  fi
}

if [ $ativar = sim ]; then
  [ -f "$dropin/instalacao.conf" ] || falhar "there is no installation $nome ($dropin/instalacao.conf is missing)" \
    "Install it first: bash $instalador $pasta --nome $nome"
  [ "$(sed -n 's/^WorkingDirectory=//p' "$dropin/instalacao.conf")" = "$pasta" ] ||
    falhar "the installation $nome is not in $pasta" "Give the folder and the name it was installed with."
  usuario=$(sed -n 's/^User=//p' "$dropin/instalacao.conf")
  ativar_timer
  exit 0
fi

[ -f "$programa" ] || falhar "the built program $programa is missing" \
  "Build it first (bash scripts/compilar.sh VELTRAX_Integrador), or name it with --programa."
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

# The program folder: created for the service, or an existing one it is given access to.
pasta_criada=nao
if [ -f "$dropin/instalacao.conf" ] && grep -q "^# pasta-criada: sim" "$dropin/instalacao.conf"; then
  pasta_criada=sim  # installed again: the earlier run created it
fi
if [ ! -d "$pasta" ]; then
  mkdir -p "$pasta"
  chown "$usuario:$grupo" "$pasta"
  chmod 0700 "$pasta"
  pasta_criada=sim
  echo "program folder created: $pasta (owner $usuario, 0700)"
fi
conceder "$pasta" rwx
programa_instalado=$pasta/VELTRAX_Integrador
# posterior <a> <b>: whether version a is newer than b, compared as the
# self-update compares them (plain text, byte by byte).
posterior() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | LC_ALL=C sort | sed -n 2p)" = "$1" ]; }
if ! cmp -s "$programa" "$programa_instalado"; then
  versao_dada=$(timeout 10 env -i "$programa" --versao 2>/dev/null | sed -n 1p) || true
  # The installed program is the service user's file: it is run as that user.
  versao_instalada=""
  [ ! -f "$programa_instalado" ] ||
    versao_instalada=$(runuser -u "$usuario" -- timeout 10 env -i "$programa_instalado" --versao 2>/dev/null | sed -n 1p) || true
  if [ $substituir = nao ] && [ -n "$versao_instalada" ] && [ -n "$versao_dada" ] &&
    posterior "$versao_instalada" "$versao_dada"; then
    echo "program kept: $programa_instalado is version $versao_instalada, newer than the $versao_dada given" \
      "(it updated itself); --substituir-programa replaces it"
  else
    install -m 0755 -o "$usuario" -g "$grupo" "$programa" "$pasta/VELTRAX_Integrador.novo"
    mv -f "$pasta/VELTRAX_Integrador.novo" "$programa_instalado"
    echo "program placed: $programa_instalado${versao_dada:+ (version $versao_dada)}"
  fi
fi
[ ! -d "$pasta/config" ] || conceder "$pasta/config" rx
for sub in Veltrax logs; do
  [ ! -d "$pasta/$sub" ] || [ -L "$pasta/$sub" ] || conceder_arvore "$pasta/$sub"
done

ini=$pasta/config/talu.ini
bancos=()
if [ -f "$ini" ]; then
  echo "configuration kept: $ini"
  conceder "$ini" r
  # [FMORV] Banco_DatabaseName: a file path (embedded engine) or host:path (a server).
  banco=$(tr -d '\r' <"$ini" | awk -F= '/^\[/{s=($0=="[FMORV]")} s && $1=="Banco_DatabaseName"{sub(/^[^=]*=/,""); print; exit}')
  if [[ $banco == /* ]]; then
    [ -f "$banco" ] || falhar "the data database $banco named in $ini does not exist" \
      "Correct Banco_DatabaseName in $ini, then run this script again."
    bancos+=("$(dirname "$banco")")
  fi
else
  cat <<TXT
no configuration yet: write $ini naming the data database, for example
    mkdir -p $pasta/config
    printf '[FMORV]\\r\\nBanco_DatabaseName=/srv/talu/dados.fdb\\r\\n' > $ini
    chown -R $usuario:$grupo $pasta/config
(or host:/path for a Firebird server), then run this script again so that the service may use the database.
TXT
fi
# The embedded engine opens the database files for reading and writing;
# their folders need only be passed through.
for d in "${bancos[@]}" "${gravaveis[@]}"; do
  [ -d "$d" ] || falhar "the folder $d does not exist" "Create it or correct the folder, then run this script again."
  conceder "$d" x
  while IFS= read -r -d '' f; do conceder "$f" rw; done < <(find "$d" -maxdepth 1 -type f -iname '*.fdb' -print0)
done

# The environment file.
mkdir -p /etc/veltrax-integrador
env=/etc/veltrax-integrador/$nome.env
if [ -f "$env" ]; then
  echo "environment file kept: $env"
else
  cat >"$env" <<TXT
# Variables of the VELTRAX Integrador "$nome" ($pasta), one NAME=value a line.
# Read by the service veltrax-integrador@$nome (systemd EnvironmentFile) and
# by the cron line of the operator's guide (docs/operacao.md, "Sem systemd").
# See VELTRAX_Integrador --help and man veltrax-integrador.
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
# The embedded engine's lock folder, when the host's Firebird programs use
# another than /tmp/firebird (the service and the host must share it):
#FIREBIRD_LOCK=/tmp/firebird
TXT
  echo "environment file written: $env"
fi
# It may hold a proxy password: readable by root and the service's group.
[ "$(stat -c '%U:%G %a' "$env")" = "root:$grupo 640" ] || { chown "root:$grupo" "$env"; chmod 0640 "$env"; }

# The engine's lock folder, which the service shares with the host's own
# Firebird programs (see the service unit): the Firebird package declares
# it for systemd-tmpfiles, which makes it at boot.
bloqueio=$(sed -n 's/^FIREBIRD_LOCK=//p' "$env" | tail -n 1)
bloqueio=${bloqueio:-/tmp/firebird}
regra=/usr/lib/tmpfiles.d/firebird3.0.conf
if [ ! -d "$bloqueio" ] && [ "$bloqueio" = /tmp/firebird ] && [ -f "$regra" ] && command -v systemd-tmpfiles >/dev/null; then
  systemd-tmpfiles --create "$regra" && echo "lock folder created as the Firebird package declares it: $bloqueio"
fi
if [ -d "$bloqueio" ]; then
  # The folder only: the engine makes its own lock files there, for its group.
  conceder "$bloqueio" rwx
else
  echo "no lock folder $bloqueio yet: the first program of the embedded engine makes it"
fi

# Writes <file> from standard input only when its text changes; mode 0644.
escrever_se_mudou() {
  local novo
  novo=$(cat)
  if [ ! -f "$1" ] || [ "$novo" != "$(cat "$1")" ]; then
    printf '%s\n' "$novo" >"$1"
    chmod 0644 "$1"
    echo "written: $1"
  fi
}

# The units, the commands they and the operator run, and this installation's drop-in.
for u in veltrax-integrador@.service veltrax-integrador@.timer; do
  escrever_se_mudou "$unidades/$u" <"$unidades_origem/$u"
done
# A copy of cmake --install's prefix /usr/local is that prefix's own file:
# only what this script copied is recorded, and only that is ever removed.
libexec=/usr/local/libexec/veltrax-integrador
copiados=/etc/veltrax-integrador/libexec.copiados
for c in $COMANDOS; do
  [ "$(realpath -m "$comandos_origem/$c")" != "$(realpath -m "$libexec/$c")" ] || continue
  if ! cmp -s "$comandos_origem/$c" "$libexec/$c"; then
    install -D -m 0755 "$comandos_origem/$c" "$libexec/$c"
    grep -qsx "$c" "$copiados" || echo "$c" >>"$copiados"
    echo "written: $libexec/$c"
  fi
done
mkdir -p "$dropin"
# The run holds the run lock (execucao.lock) from its start to its end: the
# monitoring check and the initial load (verificar, carga-inicial) wait for
# it, and a run waits for theirs, so that they never meet in the databases.
# The shell opens the lock and then becomes the program (exec): the
# program stays the service's main process.
escrever_se_mudou "$dropin/instalacao.conf" <<TXT
# Written by instalar-servico.sh for the installation $nome, again at each
# run of it: settings of your own go to another drop-in of this folder
# (systemctl edit veltrax-integrador@$nome.service), which it never touches.
# usuario-criado: $usuario_criado
# pasta-criada: $pasta_criada
[Service]
User=$usuario
Group=$grupo
WorkingDirectory=$pasta
ExecStart=
ExecStart=/bin/sh -c 'exec 9>>$pasta/execucao.lock && flock 9 && exec $pasta/VELTRAX_Integrador --sincronizar'
ReadWritePaths=$pasta${bancos[*]:+ ${bancos[*]}}${gravaveis[*]:+ ${gravaveis[*]}}
TXT
concessoes=/etc/veltrax-integrador/$nome.concessoes
gravar_concessoes "$concessoes"
[ ${#CONCESSOES_NOVAS[@]} -gt 0 ] || echo "access: $usuario has what it needs, nothing granted"
echo "units in place: $unidades/veltrax-integrador@.service, veltrax-integrador@.timer, $dropin/instalacao.conf"

# The monitoring check for an agent that runs as a user of its own: the
# members of the group veltrax-monitor may run it as the service user.
monitor=veltrax-monitor
if ! getent group "$monitor" >/dev/null; then
  groupadd --system "$monitor"
  touch "/etc/veltrax-integrador/$monitor.criado"
  echo "group $monitor created (its members may run the monitoring check)"
fi
sudoers=/etc/sudoers.d/veltrax-integrador-$nome
if [ -d /etc/sudoers.d ]; then
  regra="%$monitor ALL=($usuario) NOPASSWD: $libexec/verificar $nome, $libexec/verificar $nome *"
  if [ "$(cat "$sudoers" 2>/dev/null)" != "$regra" ]; then
    printf '%s\n' "$regra" >"$sudoers.novo"
    chmod 0440 "$sudoers.novo"
    if ! command -v visudo >/dev/null || visudo -cqf "$sudoers.novo"; then
      mv -f "$sudoers.novo" "$sudoers"
      echo "written: $sudoers"
    else
      rm -f "$sudoers.novo"
      echo "WARNING: visudo refused the monitoring rule; $sudoers not written"
    fi
  fi
fi
command -v sudo >/dev/null 2>&1 ||
  echo "sudo is not installed: a monitoring agent's user cannot run the check until it is (apt-get install sudo)"

ativar_timer
command -v systemctl >/dev/null 2>&1 ||
  echo "systemd is not installed: the units are in place, but nothing starts them; see the cron line in the operator's guide (docs/operacao.md, \"Sem systemd\")."
cat <<TXT
To check the installation:
    systemctl list-timers $timer                       # the timer: when the next run comes
    journalctl -u veltrax-integrador@$nome.service -n 30   # what the last run said
    $libexec/verificar $nome   # the monitoring check, as root or (sudo -u $usuario) a member of $monitor
One run now, as the timer makes it: systemctl start veltrax-integrador@$nome.service
The initial load, as the service runs the program: $libexec/carga-inicial $nome
TXT
