#!/usr/bin/env bash
# The Windows build and its tests: builds the Windows dependencies (Qt,
# libcurl, the test-only Firebird client) from Debian's source when they are
# not in the cache yet (scripts/dependencias-windows.sh), cross-builds the
# whole program, its updater and the Windows tests into build-windows/ with
# mingw-w64, and runs the tests under wine. Installs the cross compiler and
# wine when missing. Wine keeps its own prefixes in build-windows/ (made at
# the first run, a few seconds each), never the user's ~/.wine: wine/ with
# wine's null graphics driver, so that windows can be made without a
# display, and wine-x11/ for the window's tests, which show it on a virtual
# display (Xvfb) and drive it through the X server.
#
# The end-to-end tests need the Linux build (build/: the stand-in database
# generator and the Linux program to compare with), the Firebird server on
# loopback (VELTRAX_TEST_FB_SERVER) and the local S3 storage
# (VELTRAX_TEST_S3), as scripts/testar.sh starts them.
source "$(dirname "$0")/comum.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" || exit 1

inicio=$SECONDS
dependencias=$(bash "$raiz/scripts/dependencias-windows.sh" | tail -n 1) || exit 1
echo "Windows dependencies ready in $((SECONDS - inicio)) s: $dependencias" >&2

construcao="$raiz/build-windows"
export WINEPREFIX="$construcao/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
passo_silencioso "$construcao/configurar.log" "configuring the Windows cross build failed" \
  "Read the messages above; scripts/instalar-dependencias.sh installs the cross compiler and wine." \
  cmake -S "$raiz" -B "$construcao" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$raiz/windows/mingw-w64-x86_64.cmake" \
    -DVELTRAX_DEPENDENCIAS_WINDOWS="$dependencias" -DVELTRAX_CONSTRUCAO_LINUX="$raiz/build" $(lancador_compilador)
inicio=$SECONDS
if ! cmake --build "$construcao" -j"$(nproc)" >"$construcao/compilar.log" 2>&1; then
  grep -v '^\[ *[0-9]*/[0-9]*\]' "$construcao/compilar.log" | tail -n 60 >&2
  falhar "building the Windows cross build failed (whole output in $construcao/compilar.log)" \
    "Read the compiler's messages above, mend the code and run the command again."
fi
echo "Windows programs and tests built in $((SECONDS - inicio)) s" >&2

wine=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$construcao/CMakeCache.txt")
[ -n "$wine" ] || wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

# passo_wine <prefix> <log> <command...>: one wine command in <prefix>, its
# output appended to <log>; then waits (two minutes at most) until the
# prefix's wine processes have ended, so the next step finds the prefix
# complete and its registry written.
passo_wine() {
  local prefixo=$1 log=$2
  shift 2
  WINEPREFIX=$prefixo "$wine" "$@" >>"$log" 2>&1 && WINEPREFIX=$prefixo timeout 120 "$wineserver" -w
}

# montar_prefixo <prefix> <graphics driver or "">: makes the prefix when it
# is missing and sets it up for the tests; fails (non-zero) at the first step
# wine refuses.
montar_prefixo() {
  local prefixo=$1 grafico=$2 log=$3
  if [ ! -f "$prefixo/system.reg" ]; then
    passo_wine "$prefixo" "$log" wineboot --init || return 1
  fi
  # A program that crashes ends at once instead of waiting in wine's debugger.
  if ! grep -q '"Debugger"=""' "$prefixo/system.reg" 2>/dev/null; then
    passo_wine "$prefixo" "$log" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f ||
      return 1
  fi
  if [ -n "$grafico" ] && ! grep -q "\"Graphics\"=\"$grafico\"" "$prefixo/user.reg" 2>/dev/null; then
    passo_wine "$prefixo" "$log" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$grafico" /f || return 1
  fi
  # The heap checks of Windows (tail and free checking) on for both programs:
  # a write past a block or into a freed one fails at once in the tests
  # instead of corrupting the heap for a later, unrelated crash.
  local programa chave
  for programa in VELTRAX_Integrador.exe VELTRAX_Atualizador.exe; do
    chave="HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\$programa"
    WINEPREFIX=$prefixo "$wine" reg query "$chave" /v GlobalFlag >/dev/null 2>&1 ||
      passo_wine "$prefixo" "$log" reg add "$chave" /v GlobalFlag /t REG_DWORD /d 0x30 /f || return 1
  done
}

# preparar_prefixo <prefix> <graphics driver or "">: a wine prefix made once
# (a few seconds) and set up for the tests. Wine has at times refused a step
# in a prefix it had just made ("ShellExecuteEx failed: Internal error" from
# reg, seen once in CI and not reproduced): a prefix whose set-up fails is
# removed and made once more before the run gives up.
preparar_prefixo() {
  local prefixo=$1 grafico=$2 log="$construcao/wine-prefixo.log"
  : >"$log"
  montar_prefixo "$prefixo" "$grafico" "$log" && return 0
  echo "wine refused to set up $prefixo; making it again (first attempt's output in $log.1)" >&2
  mv "$log" "$log.1"
  WINEPREFIX=$prefixo "$wineserver" -k 2>/dev/null || true
  rm -rf "$prefixo"
  : >"$log"
  if ! montar_prefixo "$prefixo" "$grafico" "$log"; then
    tail -n 40 "$log" >&2
    falhar "wine could not make or set up its prefix $prefixo twice (whole output in $log)" \
      "Read wine's messages above; remove $prefixo and run the command again."
  fi
}

# The tests' prefix uses wine's null graphics driver: windows are made
# without a display (the hidden window that hears the end of a session is
# tested through them). The window's tests have a prefix of their own with
# wine's X11 driver (its default), shown on a virtual display.
preparar_prefixo "$WINEPREFIX" null
preparar_prefixo "$construcao/wine-x11" ""

cd "$construcao"
codigo=0
ctest --output-on-failure --timeout 600 || codigo=$?
[ "$codigo" -eq 0 ] || falhar "some Windows tests failed under wine (ctest exit code $codigo)" \
  "The failing tests and their output are listed above; run one alone with: cd build-windows && ctest -R <name> --output-on-failure"
