#!/usr/bin/env bash
# Builds the Windows build's dependencies from Debian's source packages with
# mingw-w64: Qt (Core, Gui, Widgets and the Windows platform plugin, shared
# libraries), libcurl (static, Windows' own TLS: Schannel) and, for the tests
# only, a Firebird 3 client (fbclient.dll, never shipped: the program uses
# the host's). Nothing prebuilt comes from anywhere else.
#
# Each one is built once into a cache folder named after its source version
# and a hash of its recipe (this file's build function and the compiler's
# version), so a second run finds it in seconds. The cache lives in
# $VELTRAX_CACHE_WINDOWS (default ~/.cache/veltrax-integrador/windows); the
# last line on standard output is the folder holding qt/, curl/ and
# firebird/ for this tree's recipes, which the toolchain file takes as
# VELTRAX_DEPENDENCIAS_WINDOWS.
#
# Fetching sources needs root (a deb-src entry beside the existing sources,
# removed again at the end, with apt's lists brought back to what they were).
source "$(dirname "$0")/comum.sh"
# The build functions run many plain commands: a failing one must still be
# reported by comum.sh's ERR trap, which functions inherit only with -E.
set -E
raiz=$(cd "$(dirname "$0")/.." && pwd)
source "$raiz/scripts/dependencias-windows/cliente-firebird.sh"

cache=${VELTRAX_CACHE_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrax-integrador/windows}
toolchain="$raiz/windows/mingw-w64-x86_64.cmake"
nucleos=$(nproc)

# The source versions built: Debian 12's.
declare -A versao=(
  [qt6-base]=6.4.2+dfsg-10
  [curl]=7.88.1-10+deb12u15
  [firebird3.0]=3.0.11.33637.ds4-2+deb12u1
  [libtommath]=1.2.0-6+deb12u1
)

compilador=$(x86_64-w64-mingw32-g++-posix --version 2>/dev/null | sed -n 1p) ||
  falhar "the mingw-w64 cross compiler is missing" "Run scripts/instalar-dependencias.sh first."

# chave <function> <versions...>: the cache name of one dependency.
chave() {
  local funcao=$1
  shift
  printf '%s\n' "$(declare -f "$funcao")" "$compilador" "$@" | sha256sum | cut -c1-12
}

# --- Sources ---------------------------------------------------------------

fontes="$cache/fontes"
lista_deb_src=/etc/apt/sources.list.d/veltrax-deb-src.sources
deb_src_posto=
deb_src_atualizado=

restaurar_fontes_apt() {
  [ -n "$deb_src_posto" ] || return 0
  "${COMO_ROOT[@]}" rm -f "$lista_deb_src" "${lista_deb_src%.sources}.list"
  "${COMO_ROOT[@]}" apt-get update -q >/dev/null 2>&1 || true
  deb_src_posto=
}
trap restaurar_fontes_apt EXIT

# por_deb_src: a deb-src twin of every Debian entry apt already reads
# (the same addresses, suites, components and options, Signed-By included:
# apt refuses two entries for one suite that differ in it), except where
# the machine has one of its own.
por_deb_src() {
  [ -z "$deb_src_atualizado" ] || return 0
  como_root || falhar "fetching Debian's source packages needs root or password-less sudo" \
    "Run this command as root once; later runs use the cache in $cache."
  local gemeas=
  if [ -n "$(apt-get indextargets 'Identifier: Sources' 2>/dev/null)" ]; then
    :  # the machine already reads Debian's sources
  else
    gemeas=$(
      for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
          /(^|\n)Types:[^\n]*deb/ && !/(^|\n)Enabled: *no/ && /debian/ {
            sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
      done
      for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' "$f"
      done)
    [ -n "$gemeas" ] || falhar "apt reads no Debian suite to take source packages from" \
      "Add Debian 12's package sources to /etc/apt and run the command again."
    # One-line entries go into a .list file, the others into a .sources file.
    local linhas
    linhas=$(grep '^deb-src ' <<<"$gemeas" || true)
    [ -z "$linhas" ] || "${COMO_ROOT[@]}" tee "${lista_deb_src%.sources}.list" >/dev/null <<<"$linhas"
    linhas=$(grep -v '^deb-src ' <<<"$gemeas" || true)
    [ -z "$linhas" ] || "${COMO_ROOT[@]}" tee "$lista_deb_src" >/dev/null <<<"$linhas"
    deb_src_posto=1
  fi
  passo_silencioso "$cache/apt-update.log" "apt-get update with the source entries failed" \
    "Check the network and /etc/apt, then run the command again." \
    "${COMO_ROOT[@]}" apt-get update -q
  deb_src_atualizado=1
}

# fonte <package>: sets FONTE to the unpacked, patched source folder of the
# pinned version (the newest Debian offers when that one is gone; versao[]
# then says which). Not run in a subshell: it may add the deb-src entry.
fonte() {
  local pacote=$1 pasta
  pasta=$(ls -d "$fontes/$pacote"-*/ 2>/dev/null | sed -n 1p || true)
  if [ -z "$pasta" ] || [ ! -f "$fontes/$pacote.versao" ] ||
     [ "$(cat "$fontes/$pacote.versao")" != "${versao[$pacote]}" ]; then
    por_deb_src
    rm -rf "$fontes/$pacote".* "$fontes/$pacote"_* "$fontes/$pacote"-*/
    mkdir -p "$fontes"
    if ! (cd "$fontes" && apt-get source -q "$pacote=${versao[$pacote]}" >"$pacote.log" 2>&1); then
      echo "Debian no longer offers $pacote ${versao[$pacote]}; taking the newest it offers" >&2
      passo_silencioso "$fontes/$pacote.log" "apt-get source $pacote failed" \
        "Check the network and the package sources in /etc/apt, then run the command again." \
        bash -c "cd '$fontes' && apt-get source -q '$pacote'"
      versao[$pacote]=$(sed -n 's/^Version: //p' "$fontes/$pacote"_*.dsc | sed -n 1p)
    fi
    echo "${versao[$pacote]}" >"$fontes/$pacote.versao"
    pasta=$(ls -d "$fontes/$pacote"-*/ | sed -n 1p)
  fi
  FONTE=${pasta%/}
}

# construida <name> <key> <function>: builds into <name>-<key> unless it is
# there; a build is made in a side folder and renamed whole when it ends.
construida() {
  local nome=$1 chave_=$2 funcao=$3 destino="$cache/$1-$2"
  if [ ! -f "$destino/.pronto" ]; then
    local parcial="$destino.parcial" inicio=$SECONDS
    # What an interrupted build of this one (any recipe) left behind.
    rm -rf "$cache/$nome"-*.parcial
    mkdir -p "$parcial"
    echo "Building $nome for Windows from Debian's source (once; cached in $destino)" >&2
    "$funcao" "$parcial"
    echo "$nome: built in $((SECONDS - inicio)) s" >&2
    touch "$parcial/.pronto"
    rm -rf "$destino"
    mv "$parcial" "$destino"
  fi
  ln -sfn "../$nome-$chave_" "$conjunto/$nome"
}

# --- Qt --------------------------------------------------------------------

# Core, Gui and Widgets as DLLs and the Windows platform plugin; everything
# the program does not use is switched off (tablets too: Debian's source
# leaves out the Wintab header their support needs), but not Direct2D: the
# platform plugin's DirectWrite font database is built only with it. QT_HOST_PATH is the
# build machine's Qt of the same version (moc, rcc, uic).
construir_qt() {
  local destino=$1 src
  fonte qt6-base
  src=$FONTE
  passo_silencioso "$destino/../qt-configurar.log" "configuring Qt for Windows failed" \
    "Read CMake's messages above." \
    cmake -S "$src" -B "$cache/obra-qt" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$destino" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
      -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_testlib=OFF -DFEATURE_xml=OFF \
      -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF \
      -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
      -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF \
      -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
      -DFEATURE_tabletevent=OFF -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF \
      -DFEATURE_calendarwidget=OFF -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF \
      -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_movie=OFF \
      -DFEATURE_sql_sqlite=OFF -DFEATURE_openssl=OFF -DFEATURE_glib=OFF \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
      -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF
  passo_silencioso "$destino/../qt-compilar.log" "building Qt for Windows failed" \
    "Read the compiler's messages above." \
    cmake --build "$cache/obra-qt" --parallel "$nucleos"
  passo_silencioso "$destino/../qt-instalar.log" "installing Qt for Windows failed" \
    "Read the messages above." cmake --install "$cache/obra-qt"
  rm -rf "$cache/obra-qt"
}

# --- libcurl ---------------------------------------------------------------

# Static, HTTP(S) only, Schannel (the system's certificate store), no zlib.
construir_curl() {
  local destino=$1 src
  fonte curl
  src=$FONTE
  passo_silencioso "$destino/../curl-configurar.log" "configuring libcurl for Windows failed" \
    "Read CMake's messages above." \
    cmake -S "$src" -B "$cache/obra-curl" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$destino" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
      -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF \
      -DCURL_USE_LIBPSL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
      -DCURL_DISABLE_LDAP=ON -DENABLE_UNICODE=ON -DCURL_STATIC_CRT=OFF
  passo_silencioso "$destino/../curl-compilar.log" "building libcurl for Windows failed" \
    "Read the compiler's messages above." \
    cmake --build "$cache/obra-curl" --parallel "$nucleos"
  passo_silencioso "$destino/../curl-instalar.log" "installing libcurl for Windows failed" \
    "Read the messages above." cmake --install "$cache/obra-curl"
  rm -rf "$cache/obra-curl"
}

# --- Build what is missing ---------------------------------------------------

mkdir -p "$cache"
chave_qt=$(chave construir_qt "${versao[qt6-base]}")
chave_curl=$(chave construir_curl "${versao[curl]}")
chave_fb=$(chave construir_firebird "${versao[firebird3.0]}" "${versao[libtommath]}" \
  "$(declare -f construir_libtommath)")
conjunto="$cache/conjunto-$(printf '%s\n' "$chave_qt" "$chave_curl" "$chave_fb" | sha256sum | cut -c1-12)"
mkdir -p "$conjunto"

somente=${VELTRAX_DEPENDENCIAS_SOMENTE:-qt curl firebird}
for dep in $somente; do
  case $dep in
    qt) construida qt "$chave_qt" construir_qt ;;
    curl) construida curl "$chave_curl" construir_curl ;;
    firebird) construida firebird "$chave_fb" construir_firebird ;;
    *) falhar "unknown dependency $dep in VELTRAX_DEPENDENCIAS_SOMENTE" "Name qt, curl or firebird." ;;
  esac
done
restaurar_fontes_apt
echo "$conjunto"
