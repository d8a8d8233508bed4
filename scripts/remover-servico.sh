#!/usr/bin/env bash
# Undoes scripts/instalar-servico.sh for one installation (as root).
#
#   scripts/remover-servico.sh NAME [--apagar-pasta [--descartar-fila]]
#
# Removes only what the installation made: stops and disables its timer,
# removes its drop-in (a drop-in of the operator's own, from systemctl edit,
# is kept and named), its monitoring rule for sudo, its environment file and
# its record of grants, takes
# back the access the install script granted (access list entries, group
# memberships) unless another installation of the same user holds them too,
# removes the shared units, the commands the install script copied (never
# the files of cmake --install's prefix) and the group veltrax-monitor it
# created when no other installation is left, and the system user when the
# install script created it and no other installation runs as it. With
# --apagar-pasta it deletes, in the program folder, the folder Veltrax/
# (queue, documents, run logs), the program, the updater and the run lock,
# and the program folder itself when the install script created it and
# nothing else is left in it; never a database, the configuration or any
# other file. Documents still waiting in the queue folder Veltrax/fila/ are
# already marked sent in the databases and would never reach the cloud:
# while there are any, --apagar-pasta refuses before anything is removed
# (run the service once more first), unless --descartar-fila is given.
# What it keeps it lists.
source "$(dirname "$0")/comum.sh"

uso() {
  sed -n 's/^#   //p' "$0" >&2
  falhar "$1" "Run it as shown above."
}

nome="" apagar=nao descartar=nao
for a in "$@"; do
  case $a in
    --apagar-pasta) apagar=sim ;;
    --descartar-fila) descartar=sim ;;
    -*) uso "unknown option $a" ;;
    *) [ -z "$nome" ] || uso "more than one name"; nome=$a ;;
  esac
done
[ -n "$nome" ] || uso "the installation's name is missing"
[[ $nome =~ ^[A-Za-z0-9_.-]+$ ]] || uso "\"$nome\" is not an installation's name"
[ $descartar = nao ] || [ $apagar = sim ] || uso "--descartar-fila goes with --apagar-pasta"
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
pasta_criada=$(sed -n 's/^# pasta-criada: //p' "$conf")

# Documents in the queue folder: their entries are marked sent, so deleting
# them loses them for good. Checked before anything is removed.
if [ $apagar = sim ] && [ $descartar = nao ] && [ -n "$pasta" ] && [ -d "$pasta/Veltrax/fila" ]; then
  na_fila=$(find "$pasta/Veltrax/fila" -mindepth 1 -type f | wc -l)
  [ "$na_fila" -eq 0 ] || falhar "$pasta/Veltrax/fila holds $na_fila document(s) not yet delivered to the cloud (their queue entries are already marked sent: deleted, they are lost); nothing was removed" \
    "Deliver them first with one run (systemctl start veltrax-integrador@$nome.service, then check that the folder is empty), or give --descartar-fila to delete them anyway."
fi

timer=veltrax-integrador@$nome.timer
if [ -d /run/systemd/system ]; then
  systemctl disable --now "$timer" 2>/dev/null || true
  systemctl stop "veltrax-integrador@$nome.service" 2>/dev/null || true
elif command -v systemctl >/dev/null 2>&1; then
  systemctl --root=/ disable "$timer" >/dev/null 2>&1 || true
fi
rm -f "$unidades/timers.target.wants/$timer"
rm -f "$conf"
if ! rmdir "$dropin" 2>/dev/null; then
  echo "kept, the operator's own settings: $(printf '%s ' "$dropin"/*)(delete them with rm -r $dropin)"
fi
rm -f "/etc/veltrax-integrador/$nome.env" "/etc/sudoers.d/veltrax-integrador-$nome"
echo "installation $nome removed (timer, drop-in, environment file, monitoring rule)"

# What installations are left share the units and maybe the user.
restantes=$(ls -d "$unidades"/veltrax-integrador@*.service.d/instalacao.conf 2>/dev/null | xargs -r -n1 dirname || true)

# The access the install script granted, unless another installation of the
# same user recorded the same grant.
concessoes=/etc/veltrax-integrador/$nome.concessoes
if [ -f "$concessoes" ] && [ -n "$usuario" ] && id -u "$usuario" >/dev/null 2>&1; then
  outras=()
  for d in $restantes; do
    outro=$(basename "$d" .service.d)
    outro=${outro#veltrax-integrador@}
    grep -qs "^User=$usuario\$" "$d/instalacao.conf" && outras+=("/etc/veltrax-integrador/$outro.concessoes")
  done
  while IFS= read -r linha; do
    [ -n "$linha" ] || continue
    if [ ${#outras[@]} -gt 0 ] && grep -qsxF "$linha" "${outras[@]}"; then
      echo "kept, another installation of $usuario needs it: $linha"
      continue
    fi
    case $linha in
      "acl "*) alvo=${linha#acl }
        if [ -e "$alvo" ] && setfacl -x "u:$usuario" "$alvo" 2>/dev/null; then
          # With no other named entry left, the list goes too: the group's bits show again.
          getfacl -cp "$alvo" 2>/dev/null | grep -qE '^(user|group):[^:]+:' || setfacl -b "$alvo"
          echo "access list entry of $usuario removed: $alvo"
        fi ;;
      "grupo "*) g=${linha#grupo }
        gpasswd -d "$usuario" "$g" >/dev/null 2>&1 && echo "$usuario left the group $g" ;;
    esac
  done <"$concessoes"
fi
rm -f "$concessoes"

if [ -z "$restantes" ]; then
  rm -f "$unidades/veltrax-integrador@.service" "$unidades/veltrax-integrador@.timer"
  # Only the commands the install script copied: cmake --install's own stay.
  libexec=/usr/local/libexec/veltrax-integrador
  copiados=/etc/veltrax-integrador/libexec.copiados
  if [ -f "$copiados" ]; then
    while IFS= read -r c; do [ -z "$c" ] || rm -f "${libexec:?}/$c"; done <"$copiados"
    rm -f "$copiados"
    rmdir "$libexec" 2>/dev/null || true
  fi
  if [ -f /etc/veltrax-integrador/veltrax-monitor.criado ]; then
    groupdel veltrax-monitor 2>/dev/null && echo "group veltrax-monitor removed"
    rm -f /etc/veltrax-integrador/veltrax-monitor.criado
  fi
  rmdir "$unidades/timers.target.wants" 2>/dev/null || true
  echo "units removed (no other installation)"
fi
rmdir /etc/veltrax-integrador 2>/dev/null || true
[ -d /run/systemd/system ] && systemctl daemon-reload

if [ "$criado" = sim ] && [ -n "$usuario" ] && id -u "$usuario" >/dev/null 2>&1; then
  if [ -n "$restantes" ] && grep -qs "^User=$usuario\$" "$unidades"/veltrax-integrador@*.service.d/instalacao.conf; then
    echo "user $usuario kept: another installation runs as it"
  else
    userdel "$usuario"
    echo "user $usuario removed"
  fi
fi

if [ "$apagar" = sim ] && [ -n "$pasta" ] && [ -d "$pasta" ]; then
  for f in Veltrax VELTRAX_Integrador VELTRAX_Atualizador execucao.lock; do
    if [ -e "$pasta/$f" ] || [ -L "$pasta/$f" ]; then
      rm -rf "${pasta:?}/$f"
      echo "deleted: $pasta/$f"
    fi
  done
  if [ "$pasta_criada" = sim ] && rmdir "$pasta" 2>/dev/null; then
    echo "program folder deleted: $pasta"
  else
    echo "kept in $pasta:$(cd "$pasta" && for f in * .[!.]*; do [ -e "$f" ] && printf ' %s' "$f"; done)"
  fi
elif [ -n "$pasta" ]; then
  echo "program folder kept: $pasta (its files keep their owner's number; chown them to whoever runs it now)"
fi
