#!/usr/bin/env bash
# The service installation end to end, on a bare machine (as root; it
# creates a user and writes under /etc and /srv, so run it in a throw-away
# root such as ../shared/tools/fresh-machine.sh gives):
#
#   bash tests/servico/instalacao-servico.sh
#
# It builds what is missing, creates a stand-in host database in
# /srv/talu-teste and installs the installation "teste" in
# /srv/veltrax-integrador/teste with scripts/instalar-servico.sh; checks the
# user, the folder and its modes, the environment file, the units and their
# drop-in, the timer's enablement and "systemd-analyze verify" of both
# units; runs the unit's command line as the service user (its environment
# file, its working folder, a lock folder of its own as PrivateTmp gives)
# against a local update bucket and S3 storage and checks the run, then the
# README's cron line once; then removes the
# installation with scripts/remover-servico.sh and checks that everything
# but the program folder is gone. systemd need not run: what the units
# contain and what their command does is tested, not the timer firing.
source "$(dirname "$0")/../../scripts/comum.sh"
raiz=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] || falhar "this needs root" "Run it as root, in a throw-away root (fresh-machine.sh)."

nome=teste
pasta=/srv/veltrax-integrador/$nome
bancos=/srv/talu-teste
unidades=/etc/systemd/system
env=/etc/veltrax-integrador/$nome.env
falhas=0
confere() {  # confere <description> <command...>
  local oque=$1
  shift
  if "$@"; then echo "ok: $oque"; else echo "FAILED: $oque" >&2; falhas=$((falhas + 1)); fi
}
modo() { stat -c '%a %U:%G' "$1"; }

bash "$raiz/scripts/instalar-dependencias.sh" || exit 1
[ -x "$raiz/build/startup/VELTRAX_Integrador" ] && [ -x "$raiz/build/hostdb/veltrax_hostdb_gerar" ] \
  || bash "$raiz/scripts/compilar.sh" VELTRAX_Integrador veltrax_hostdb_gerar || exit 1
id -u veltrax >/dev/null 2>&1 && falhar "a user veltrax exists already" "Run this on a machine without one."

echo "== A stand-in host database in $bancos and its program folder"
rm -rf "$bancos" "$pasta"
"$raiz/build/hostdb/veltrax_hostdb_gerar" "$bancos" --tamanho 20 \
  --programa "$raiz/build/startup/VELTRAX_Integrador" --pasta-programa "$pasta"

echo "== Installing (the README's command)"
saida=$(bash "$raiz/scripts/instalar-servico.sh" "$pasta" --nome "$nome" 2>&1) || { echo "$saida"; falhar \
  "instalar-servico.sh failed" "Read its message above."; }
echo "$saida"
confere "it warns that the user cannot write the database yet" grep -q "WARNING: veltrax cannot write $bancos/dados.fdb" \
  <<<"$saida"
# The embedded engine writes the database files: the operator gives them to the user, as the warning says.
chown veltrax:veltrax "$bancos" "$bancos"/*.fdb

confere "system user veltrax without login" bash -c \
  '[ "$(getent passwd veltrax | cut -d: -f7)" = /usr/sbin/nologin ] && [ "$(id -u veltrax)" -lt 1000 ]'
confere "program folder 0700, owned by veltrax" [ "$(modo "$pasta")" = "700 veltrax:veltrax" ]
confere "its config folder 0700, owned by veltrax" [ "$(modo "$pasta/config")" = "700 veltrax:veltrax" ]
confere "the program in place, executable" [ -x "$pasta/VELTRAX_Integrador" ]
confere "talu.ini kept" grep -q "Banco_DatabaseName=$bancos/dados.fdb" "$pasta/config/talu.ini"
confere "environment file 0640 root:veltrax" [ "$(modo "$env")" = "640 root:veltrax" ]
confere "environment file: only commented examples" bash -c "! grep -v '^#' '$env' | grep -q ."
for v in VELTRAX_S3_ENDPOINT VELTRAX_ATUALIZACAO_URL https_proxy no_proxy VELTRAX_LOGS_DIAS; do
  confere "environment file names $v" grep -q "^#$v=" "$env"
done
confere "service template installed" cmp -s "$raiz/contrib/systemd/veltrax-integrador@.service" \
  "$unidades/veltrax-integrador@.service"
confere "timer template installed" cmp -s "$raiz/contrib/systemd/veltrax-integrador@.timer" \
  "$unidades/veltrax-integrador@.timer"
dropin=$unidades/veltrax-integrador@$nome.service.d/instalacao.conf
confere "drop-in names the folder, the user and the database's folder" bash -c "
  grep -qx 'WorkingDirectory=$pasta' '$dropin' && grep -qx 'ExecStart=$pasta/VELTRAX_Integrador --sincronizar' '$dropin' &&
  grep -qx 'User=veltrax' '$dropin' && grep -qx 'ReadWritePaths=$pasta $bancos' '$dropin'"
confere "timer enabled" [ -L "$unidades/timers.target.wants/veltrax-integrador@$nome.timer" ]
for chave in Type=oneshot KillMode=process NoNewPrivileges=yes ProtectSystem=strict PrivateTmp=yes ProtectHome=yes \
  StandardOutput=journal "EnvironmentFile=-/etc/veltrax-integrador/%i.env"; do
  confere "service unit: $chave" grep -qx "$chave" "$unidades/veltrax-integrador@.service"
done
for chave in OnBootSec=1min "OnCalendar=\*:0/15" Persistent=true; do
  confere "timer unit: $chave" grep -qx "$chave" "$unidades/veltrax-integrador@.timer"
done
confere "systemd-analyze verify of both units" systemd-analyze verify \
  "veltrax-integrador@$nome.service" "veltrax-integrador@$nome.timer"

echo "== One run of the unit's command line, as the service user"
bucket=$(bash "$raiz/scripts/start-bucket-atualizacoes.sh" /srv/bucket-teste) || exit 1
{ read -r bucket_url; read -r bucket_pid; } <<<"$bucket"
s3=$(bash "$raiz/scripts/start-s3rver.sh" 4569) || exit 1
{ read -r s3_endpoint; read -r _; } <<<"$s3"
trap 'kill "$bucket_pid" 2>/dev/null || true' EXIT
# The operator's settings go into the environment file.
printf 'VELTRAX_ATUALIZACAO_URL=%s\nVELTRAX_S3_ENDPOINT=%s\n' "$bucket_url" "$s3_endpoint" >>"$env"
unidade() { sed -n "s/^$1=//p" "$unidades/veltrax-integrador@.service" "$dropin" | sed '/^$/d' | tail -n 1; }
usuario=$(unidade User)
diretorio=$(unidade WorkingDirectory)
comando=$(unidade ExecStart)
echo "User=$usuario WorkingDirectory=$diretorio ExecStart=$comando"
variaveis=()
while IFS= read -r linha; do
  [[ $linha =~ ^[A-Za-z_][A-Za-z0-9_]*= ]] && variaveis+=("$linha")
done <"$env"
codigo=0
# PrivateTmp gives the service a /tmp of its own, where the embedded engine
# makes its lock folder; here a fresh lock folder of the user's stands in
# for it (a mount namespace cannot be made inside a chroot).
bloqueio=$(mktemp -d)
chown "$usuario" "$bloqueio"
(cd "$diretorio" && runuser -u "$usuario" -- env -i PATH=/usr/bin:/bin FIREBIRD_LOCK="$bloqueio" "${variaveis[@]}" \
  $comando) >/tmp/servico-execucao.log 2>&1 || codigo=$?
cat /tmp/servico-execucao.log
confere "the run ended with exit code 0" [ "$codigo" -eq 0 ]
resumo=$("$raiz/build/hostdb/veltrax_hostdb_gerar" --resumo "$bancos")
echo "$resumo"
confere "no entry of either queue left pending" bash -c '! grep -q "queue by state:.*F=" <<<"$1"' _ "$resumo"
confere "the run's end row was written" bash -c 'grep -q "2\.00" <<<"$1"' _ "$resumo"
confere "its documents were delivered by the transmitter" bash -c "ls '$pasta/Veltrax/entregues' | grep -q json"
confere "the files it made belong to veltrax" [ -z "$(find "$pasta" ! -user veltrax)" ]

echo "== One run of the README's cron line, as its user"
cron=$(sed -n 's/^\*\/15 \* \* \* \* veltrax //p' "$raiz/README.md" | sed "s/NAME/$nome/g")
echo "$cron"
confere "the README has the cron line" [ -n "$cron" ]
usermod -aG firebird veltrax  # as the README says, for the lock files in /tmp/firebird
# Its exit code is logger's (without a syslog socket here, logger fails): the run's effect tells.
(cd / && runuser -u veltrax -- env -i PATH=/usr/bin:/bin bash -c "$cron") || true
confere "the cron line made a second run" bash -c '[ "$(grep -c "2\.00" <<<"$1")" -eq 2 ]' _ \
  "$("$raiz/build/hostdb/veltrax_hostdb_gerar" --resumo "$bancos")"
kill "$bucket_pid" 2>/dev/null || true

echo "== Removing (the README's command)"
bash "$raiz/scripts/remover-servico.sh" "$nome"
confere "user gone" bash -c '! id -u veltrax >/dev/null 2>&1'
confere "units gone" bash -c "! ls $unidades/veltrax-integrador@* >/dev/null 2>&1"
confere "timer no longer enabled" [ ! -e "$unidades/timers.target.wants/veltrax-integrador@$nome.timer" ]
confere "environment file gone" [ ! -e "$env" ]
confere "program folder and its data kept" bash -c "[ -x '$pasta/VELTRAX_Integrador' ] && [ -f '$pasta/config/talu.ini' ] &&
  [ -d '$pasta/Veltrax/entregues' ]"

[ "$falhas" -eq 0 ] || falhar "$falhas checks of the service installation failed" "Read the FAILED lines above."
echo "service installation: every check passed"
