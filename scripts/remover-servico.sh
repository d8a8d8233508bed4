#!/usr/bin/env bash
# Undoes scripts/instalar-servico.sh for one installation (as root).
#
#   scripts/remover-servico.sh NAME [--apagar-pasta]
#
# Stops and disables its timer, removes its drop-in and environment file,
# the shared units when no other installation is left, and the system user
# when the install script created it and no other installation runs as it.
# The program folder and its data (configuration, run logs, queue folder)
# are kept unless --apagar-pasta is given.
source "$(dirname "$0")/comum.sh"

uso() {
  sed -n 's/^#   //p' "$0" >&2
  falhar "$1" "Run it as shown above."
}

nome="" apagar=nao
for a in "$@"; do
  case $a in
    --apagar-pasta) apagar=sim ;;
    -*) uso "unknown option $a" ;;
    *) [ -z "$nome" ] || uso "more than one name"; nome=$a ;;
  esac
done
[ -n "$nome" ] || uso "the installation's name is missing"
[[ $nome =~ ^[A-Za-z0-9_.-]+$ ]] || uso "\"$nome\" is not an installation's name"
[ "$(id -u)" -eq 0 ] || falhar "this needs root" "Run it as root (sudo bash scripts/remover-servico.sh $nome)."

unidades=/etc/systemd/system
dropin=$unidades/veltrax-integrador@$nome.service.d
conf=$dropin/instalacao.conf
[ -f "$conf" ] || falhar "there is no installation $nome ($conf is missing)" \
  "List the installations with: ls $unidades/veltrax-integrador@*.service.d"
valor() { sed -n "s/^$1=//p" "$conf" | tail -n 1; }
pasta=$(valor WorkingDirectory)
usuario=$(valor User)
criado=$(sed -n 's/^# usuario-criado: //p' "$conf")

timer=veltrax-integrador@$nome.timer
if [ -d /run/systemd/system ]; then
  systemctl disable --now "$timer" 2>/dev/null || true
  systemctl stop "veltrax-integrador@$nome.service" 2>/dev/null || true
elif command -v systemctl >/dev/null 2>&1; then
  systemctl --root=/ disable "$timer" >/dev/null 2>&1 || true
fi
rm -f "$unidades/timers.target.wants/$timer"
rm -rf "$dropin"
rm -f "/etc/veltrax-integrador/$nome.env"
rmdir /etc/veltrax-integrador 2>/dev/null || true
echo "installation $nome removed (timer, drop-in, environment file)"

# What installations are left share the units and maybe the user.
restantes=$(ls -d "$unidades"/veltrax-integrador@*.service.d 2>/dev/null || true)
if [ -z "$restantes" ]; then
  rm -f "$unidades/veltrax-integrador@.service" "$unidades/veltrax-integrador@.timer"
  rmdir "$unidades/timers.target.wants" 2>/dev/null || true
  echo "units removed (no other installation)"
fi
[ -d /run/systemd/system ] && systemctl daemon-reload

if [ "$criado" = sim ] && [ -n "$usuario" ] && id -u "$usuario" >/dev/null 2>&1; then
  if [ -n "$restantes" ] && grep -qs "^User=$usuario\$" "$unidades"/veltrax-integrador@*.service.d/instalacao.conf; then
    echo "user $usuario kept: another installation runs as it"
  else
    userdel "$usuario"
    echo "user $usuario removed"
  fi
fi

if [ "$apagar" = sim ]; then
  [ -n "$pasta" ] && [ "$pasta" != / ] && rm -rf "$pasta"
  echo "program folder $pasta deleted"
else
  echo "program folder kept: $pasta (its files keep their owner's number; chown them to whoever runs it now)"
fi
