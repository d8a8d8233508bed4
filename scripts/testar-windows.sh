#!/usr/bin/env bash
# Builds the Windows cross build (windows/: the platform layer with its
# Windows files, the core's parts without Qt, libcurl or the Firebird
# client, GoogleTest, their tests) into build-windows/ with mingw-w64 and
# runs its tests under wine. Installs the cross compiler and wine when
# missing. Wine keeps its own prefix in build-windows/wine (made at the
# first run, a few seconds, with wine's null graphics driver so that windows
# can be made without a display), never the user's ~/.wine.
source "$(dirname "$0")/comum.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" || exit 1

construcao="$raiz/build-windows"
export WINEPREFIX="$construcao/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
passo_silencioso "$construcao/configurar.log" "configuring the Windows cross build failed" \
  "Read the messages above; scripts/instalar-dependencias.sh installs the cross compiler and wine." \
  cmake -S "$raiz/windows" -B "$construcao" -DCMAKE_TOOLCHAIN_FILE="$raiz/windows/mingw-w64-x86_64.cmake"
passo_silencioso "$construcao/compilar.log" "building the Windows cross build failed" \
  "Read the compiler's messages above, mend the code and run the command again." \
  cmake --build "$construcao" -j"$(nproc)"

wine=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$construcao/CMakeCache.txt")
[ -n "$wine" ] || wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  passo_silencioso "$construcao/wine-prefixo.log" "wine could not make its prefix in $WINEPREFIX" \
    "Read wine's messages above; remove $WINEPREFIX and run the command again." \
    "$wine" wineboot --init
fi
# Wine's null graphics driver: windows are made without a display (the
# hidden window that hears the end of a session is tested through them).
if ! grep -q '"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  passo_silencioso "$construcao/wine-prefixo.log" "wine could not set its graphics driver in $WINEPREFIX" \
    "Read wine's messages above; remove $WINEPREFIX and run the command again." \
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
fi

cd "$construcao"
codigo=0
ctest --output-on-failure --timeout 300 || codigo=$?
[ "$codigo" -eq 0 ] || falhar "some Windows tests failed under wine (ctest exit code $codigo)" \
  "The failing tests and their output are listed above; run one alone with: cd build-windows && WINEPREFIX=\$PWD/wine $wine platform_tests.exe --gtest_filter=<name>"
