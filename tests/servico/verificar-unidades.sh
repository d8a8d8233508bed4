#!/usr/bin/env bash
# "systemd-analyze verify" of the service and timer units of contrib/systemd
# as an installation uses them: an instance whose drop-in names a program
# folder holding the built program. Needs no running systemd and no root.
#
#   tests/servico/verificar-unidades.sh <built VELTRAX_Integrador>
#
# Exit code 77 (a skip for ctest) when systemd-analyze is not installed.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
programa=$(realpath "${1:?usage: verificar-unidades.sh <built VELTRAX_Integrador>}")
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed (package systemd)"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/unidades/veltrax-integrador@teste.service.d" "$dir/programa"
cp "$raiz/contrib/systemd/veltrax-integrador@.service" "$raiz/contrib/systemd/veltrax-integrador@.timer" "$dir/unidades/"
ln -s "$programa" "$dir/programa/VELTRAX_Integrador"
# The clean-up after each run from the tree, where an installation has it in /usr/local/libexec.
printf '[Service]\nWorkingDirectory=%s\nExecStart=\nExecStart=%s --sincronizar\nReadWritePaths=%s\nExecStopPost=\nExecStopPost=%s\n' \
  "$dir/programa" "$dir/programa/VELTRAX_Integrador" "$dir/programa" "$raiz/contrib/systemd/encerrar-restantes" \
  >"$dir/unidades/veltrax-integrador@teste.service.d/instalacao.conf"
# A trailing ':' keeps the system's own unit folders (timers.target and the like) after this one.
saida=$(SYSTEMD_UNIT_PATH="$dir/unidades:" systemd-analyze verify veltrax-integrador@teste.service \
  veltrax-integrador@teste.timer 2>&1) || { echo "$saida"; exit 1; }
# verify also ends with 0 on some complaints: none is accepted.
[ -z "$saida" ] || { echo "$saida"; exit 1; }
# A run and a stop have an end.
servico=$dir/unidades/veltrax-integrador@.service
for chave in TimeoutStartSec TimeoutStopSec; do
  valor=$(sed -n "s/^$chave=//p" "$servico")
  case $valor in
    ''|infinity|0|0s) echo "the service has no $chave (\"$valor\"): a hung run would never end"; exit 1 ;;
  esac
done
grep -qx 'KillMode=process' "$servico" && grep -q '^ExecStopPost=' "$servico" \
  || { echo "the service must signal only its main process and end what a run left with ExecStopPost"; exit 1; }
echo "both units pass systemd-analyze verify; the service has TimeoutStartSec and TimeoutStopSec"
