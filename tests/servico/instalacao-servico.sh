#!/usr/bin/env bash
# The service installation end to end, on a bare machine (as root; it
# creates a user and writes under /etc and /srv, so run it in a throw-away
# root: a fresh Debian 12 root, a container or a virtual machine):
#
#   bash tests/servico/instalacao-servico.sh
#
# It builds what is missing and makes a folder the host already uses:
# /srv/veltrax-integrador/teste with the stand-in's databases in banco/
# (owned by the user firebird, 0660, in a 0770 folder), a host file the
# service does not need, and config/talu.ini. It installs "teste" there with
# scripts/instalar-servico.sh and checks: the firebird user still reads and
# writes the database, the service user runs --estado on it, owners and
# modes of what existed are unchanged, the environment file, the units and
# their drop-in, the timer's enablement, "systemd-analyze verify"; a second
# install changes nothing. It runs the unit's command line as the service
# user (its environment file, its working folder, the host's /tmp as the
# unit gives it) against a local update bucket and S3 storage and checks the
# run, then the README's cron line once; then removes the installation with
# --apagar-pasta and checks that the database and the host's file are still
# there and everything the installation made is gone. systemd need not run: what the units
# contain and what their command does is tested, not the timer firing.
source "$(dirname "$0")/../../scripts/comum.sh"
raiz=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] || falhar "this needs root" "Run it as root, in a throw-away root (a fresh Debian 12 root, a container or a virtual machine)."

nome=teste
pasta=/srv/veltrax-integrador/$nome
bancos=$pasta/banco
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

echo "== A folder the host uses: $pasta, its databases in $bancos"
rm -rf "$pasta"
id -u firebird >/dev/null 2>&1 || useradd --system --user-group --no-create-home --shell /usr/sbin/nologin firebird
# The lock folder as the Firebird package declares it (made at boot by systemd-tmpfiles).
systemd-tmpfiles --create /usr/lib/tmpfiles.d/firebird3.0.conf 2>/dev/null || install -d -o firebird -g firebird -m 0770 /tmp/firebird
"$raiz/build/hostdb/veltrax_hostdb_gerar" "$bancos" --tamanho 20 \
  --programa "$raiz/build/startup/VELTRAX_Integrador" --pasta-programa "$pasta"
chown -R firebird:firebird "$bancos"
chmod 0770 "$bancos"
chmod 0660 "$bancos"/*.fdb
echo "host's notes" >"$bancos/notas-do-host.txt"
chmod 0640 "$bancos/notas-do-host.txt"
# Owner, group and mode of what exists (the owner's, the group's and the
# others' entries: an access list entry for the service user may be added).
# The run lock (execucao.lock) is new: the installer's check of the databases takes it.
existentes() {
  find "$pasta" ! -path "$pasta/VELTRAX_Integrador" ! -path "$pasta/execucao.lock" -print0 | sort -z | while IFS= read -r -d '' f; do
    printf '%s %s %s\n' "$f" "$(stat -c '%U:%G' "$f")" "$(getfacl -cp "$f" 2>/dev/null | grep -E '^(user|group|other)::' | tr '\n' ' ')"
  done
}
antes=$(existentes)
banco_sql() { runuser -u "$1" -- isql-fb -q -user SYSDBA "$bancos/dados.fdb" <<<"$2" 2>&1; }

echo "== Installing (the README's command)"
saida=$(bash "$raiz/scripts/instalar-servico.sh" "$pasta" --nome "$nome" 2>&1) || { echo "$saida"; falhar \
  "instalar-servico.sh failed" "Read its message above."; }
echo "$saida"
confere "it says what it granted, file by file" grep -q "^granted: veltrax joins the group firebird, for $bancos" <<<"$saida"
confere "its last lines say how to check the installation" bash -c 'grep -q "systemctl list-timers" <<<"$1" &&
  grep -q "journalctl -u veltrax-integrador@teste.service" <<<"$1" &&
  grep -q "libexec/veltrax-integrador/verificar teste" <<<"$1" && grep -q "libexec/veltrax-integrador/carga-inicial teste" <<<"$1"' _ "$saida"
confere "owners and modes of what existed are unchanged" [ "$(existentes)" = "$antes" ]
confere "the host's file and databases keep their modes" bash -c "[ \"\$(stat -c '%a %U:%G' '$bancos/dados.fdb' '$bancos' '$bancos/notas-do-host.txt' | tr '\n' ' ')\" = '660 firebird:firebird 770 firebird:firebird 640 root:root ' ]"
firebird_escreve() {
  local r
  r=$(banco_sql firebird "COMMENT ON DATABASE IS 'host'; COMMIT; SELECT 'lido' FROM RDB\$DATABASE;")
  grep -q lido <<<"$r" || { echo "$r"; return 1; }
}
confere "the firebird user still reads and writes the database" firebird_escreve
confere "the service user runs --estado on it" bash -c "cd '$pasta' && runuser -u veltrax -- env -i PATH=/usr/bin:/bin ./VELTRAX_Integrador --estado >/dev/null"
confere "the host's file is not granted to the service" bash -c "! runuser -u veltrax -- test -r '$bancos/notas-do-host.txt'"

confere "system user veltrax without login" bash -c \
  '[ "$(getent passwd veltrax | cut -d: -f7)" = /usr/sbin/nologin ] && [ "$(id -u veltrax)" -lt 1000 ]'
confere "the program in place, executable" [ -x "$pasta/VELTRAX_Integrador" ]
confere "talu.ini kept" grep -q "Banco_DatabaseName=$bancos/dados.fdb" "$pasta/config/talu.ini"
confere "environment file 0640 root:veltrax" [ "$(modo "$env")" = "640 root:veltrax" ]
confere "environment file: only commented examples" bash -c "! grep -v '^#' '$env' | grep -q ."
for v in VELTRAX_S3_ENDPOINT VELTRAX_ATUALIZACAO_URL https_proxy no_proxy VELTRAX_LOGS_DIAS FIREBIRD_LOCK; do
  confere "environment file names $v" grep -q "^#$v=" "$env"
done
confere "service template installed" cmp -s "$raiz/contrib/systemd/veltrax-integrador@.service" \
  "$unidades/veltrax-integrador@.service"
confere "timer template installed" cmp -s "$raiz/contrib/systemd/veltrax-integrador@.timer" \
  "$unidades/veltrax-integrador@.timer"
confere "the clean-up after each run installed" [ -x /usr/local/libexec/veltrax-integrador/encerrar-restantes ]
dropin=$unidades/veltrax-integrador@$nome.service.d/instalacao.conf
confere "drop-in names the folder, the user and the database's folder" bash -c "
  grep -qx 'WorkingDirectory=$pasta' '$dropin' && grep -q '^ExecStart=.* $pasta/VELTRAX_Integrador --sincronizar' '$dropin' &&
  grep -qx 'User=veltrax' '$dropin' && grep -qx 'ReadWritePaths=$pasta $bancos' '$dropin'"
confere "timer enabled" [ -L "$unidades/timers.target.wants/veltrax-integrador@$nome.timer" ]
for chave in Type=oneshot KillMode=process NoNewPrivileges=yes ProtectSystem=strict PrivateTmp=no ProtectHome=yes \
  StandardOutput=journal "EnvironmentFile=-/etc/veltrax-integrador/%i.env" TimeoutStartSec=60min TimeoutStopSec=90s; do
  confere "service unit: $chave" grep -qx "$chave" "$unidades/veltrax-integrador@.service"
done
for chave in OnBootSec=1min "OnCalendar=\*:0/15" Persistent=true; do
  confere "timer unit: $chave" grep -qx "$chave" "$unidades/veltrax-integrador@.timer"
done
confere "systemd-analyze verify of both units" systemd-analyze verify \
  "veltrax-integrador@$nome.service" "veltrax-integrador@$nome.timer"

echo "== Installing again: nothing changes"
# The database files' times are left out: the installer's check opens them,
# as every run does, and the engine writes their header.
estado_instalacao() {
  find "$pasta" /etc/veltrax-integrador /etc/systemd/system/veltrax-integrador@* /etc/systemd/system/timers.target.wants \
    /usr/local/libexec/veltrax-integrador /etc/sudoers.d -printf '%p %u:%g %m %T@\n' 2>/dev/null |
    sed -E 's|^(.*\.fdb [^ ]+ [0-7]+) .*|\1|' | sort
  getfacl -Rp "$pasta" 2>/dev/null
  getent group firebird veltrax
}
primeira=$(estado_instalacao)
saida=$(bash "$raiz/scripts/instalar-servico.sh" "$pasta" --nome "$nome" 2>&1) || { echo "$saida"; falhar \
  "the second instalar-servico.sh failed" "Read its message above."; }
confere "a second install grants nothing" grep -q "nothing granted" <<<"$saida"
confere "a second install changes nothing" [ "$(estado_instalacao)" = "$primeira" ]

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
# The unit gives the service the host's /tmp, and so the lock folder /tmp/firebird.
# The command line is split into words as systemd splits it (quotes kept together).
(cd "$diretorio" && eval "runuser -u \"\$usuario\" -- env -i PATH=/usr/bin:/bin \"\${variaveis[@]}\" $comando") \
  >/tmp/servico-execucao.log 2>&1 || codigo=$?
cat /tmp/servico-execucao.log
confere "the run ended with exit code 0" [ "$codigo" -eq 0 ]
resumo=$("$raiz/build/hostdb/veltrax_hostdb_gerar" --resumo "$bancos")
echo "$resumo"
confere "no entry of either queue left pending" bash -c '! grep -q "queue by state:.*F=" <<<"$1"' _ "$resumo"
confere "the run's end row was written" bash -c 'grep -q "2\.00" <<<"$1"' _ "$resumo"
confere "its documents were delivered by the transmitter" bash -c "ls '$pasta/Veltrax/entregues' | grep -q json"
# What the run made is in Veltrax/; the host's files around it keep their owners.
estranhos=$(find "$pasta/Veltrax" ! -user veltrax)
[ -z "$estranhos" ] || printf 'not the service user'"'"'s: %s\n' $estranhos
confere "the files it made belong to veltrax" [ -z "$estranhos" ]

echo "== One run of the operator's guide's cron line, as its user"
cron=$(sed -n 's/^\*\/15 \* \* \* \* veltrax //p' "$raiz/docs/operacao.md" | sed "s/NOME/$nome/g")
echo "$cron"
confere "the operator's guide has the cron line" [ -n "$cron" ]
# Its exit code is logger's (without a syslog socket here, logger fails): the run's effect tells.
(cd / && runuser -u veltrax -- env -i PATH=/usr/bin:/bin bash -c "$cron") || true
confere "the cron line made a second run" bash -c '[ "$(grep -c "2\.00" <<<"$1")" -eq 2 ]' _ \
  "$("$raiz/build/hostdb/veltrax_hostdb_gerar" --resumo "$bancos")"
kill "$bucket_pid" 2>/dev/null || true

echo "== Removing with --apagar-pasta (the README's command)"
bash "$raiz/scripts/remover-servico.sh" "$nome" --apagar-pasta
confere "user gone" bash -c '! id -u veltrax >/dev/null 2>&1'
confere "units gone" bash -c "! ls $unidades/veltrax-integrador@* /usr/local/libexec/veltrax-integrador >/dev/null 2>&1"
confere "timer no longer enabled" [ ! -e "$unidades/timers.target.wants/veltrax-integrador@$nome.timer" ]
confere "environment file and record of grants gone" bash -c "[ ! -e '$env' ] && [ ! -e /etc/veltrax-integrador/$nome.concessoes ]"
confere "the program, the updater and Veltrax/ deleted" bash -c "[ ! -e '$pasta/VELTRAX_Integrador' ] &&
  [ ! -e '$pasta/VELTRAX_Atualizador' ] && [ ! -e '$pasta/Veltrax' ]"
confere "the databases and the host's file are still there, as they were" bash -c "[ \"\$(stat -c '%a %U:%G' '$bancos/dados.fdb' '$bancos/anexos.fdb' '$bancos/notas-do-host.txt' | tr '\n' ' ')\" = '660 firebird:firebird 660 firebird:firebird 640 root:root ' ]"
confere "the configuration kept" [ -f "$pasta/config/talu.ini" ]
confere "no access list entry left in the folder" bash -c "[ -z \"\$(getfacl -Rsp '$pasta' 2>/dev/null)\" ]"

[ "$falhas" -eq 0 ] || falhar "$falhas checks of the service installation failed" "Read the FAILED lines above."
echo "service installation: every check passed"
