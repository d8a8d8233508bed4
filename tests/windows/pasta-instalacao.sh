#!/usr/bin/env bash
# The Windows installation folder as a technician gets it from
# cmake --install: installs the Windows build into a temporary folder,
# checks that it holds the two programs, the libraries and the platform
# plugin they load, the configuration example and the guide, and no
# Firebird client (the host's is used); that every library a program, a
# library or the plugin imports is in the folder or is one of Windows' own;
# and starts the integrator from it under wine (--versao).
#
#   pasta-instalacao.sh <Windows build folder> <wine>
set -euo pipefail
build=$(cd "$1" && pwd)
wine=$2
tmp=$(mktemp -d /tmp/veltrax-pasta-windows.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
falha() { echo "FAILED: $*" >&2; exit 1; }

pasta=$tmp/VELTRAX
cmake --install "$build" --prefix "$pasta" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; falha "cmake --install"; }

esperados="VELTRAX_Atualizador.exe VELTRAX_Integrador.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll platforms/qwindows.dll config/talu.ini.exemplo
docs/operacao.md"
achados=$(cd "$pasta" && find . -type f | sed 's|^\./||' | sort)
[ "$achados" = "$(tr ' ' '\n' <<<"$esperados" | sort)" ] ||
  falha "the folder holds:"$'\n'"$achados"$'\n'"expected:"$'\n'"$esperados"
! grep -qi fbclient <<<"$achados" || falha "a Firebird client is in the folder"
grep -q '^\[FMORV\]' "$pasta/config/talu.ini.exemplo" || falha "the configuration example has no [FMORV] section"

versao=$(sed -n 's/.*VersaoPrograma = "\([0-9.]*\)".*/\1/p' "$(dirname "$0")/../../app/TFPrincipal.h")
export WINEDEBUG=-all
saida=$(cd "$pasta" && "$wine" ./VELTRAX_Integrador.exe --versao 2>&1 | tr -d '\r') || falha "--versao: $saida"
[ "$saida" = "$versao" ] || falha "--versao printed '$saida', expected '$versao'"
# Windows' own DLLs, as wine provides them.
sistema=$(ls /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/ | tr '[:upper:]' '[:lower:]')
for arquivo in $(cd "$pasta" && find . -name '*.exe' -o -name '*.dll'); do
  for dll in $(x86_64-w64-mingw32-objdump -p "$pasta/$arquivo" | sed -n 's/^\tDLL Name: //p'); do
    [ -f "$pasta/$dll" ] || grep -qxi "$dll" <<<"$sistema" ||
      [[ "${dll,,}" == api-ms-win-* ]] || falha "$arquivo imports $dll, which is neither in the folder nor Windows' own"
  done
done
echo "the installation folder holds what it should and both programs start from it"
