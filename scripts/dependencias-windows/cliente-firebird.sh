# Sourced by scripts/dependencias-windows.sh: the Firebird 3 client for
# Windows (fbclient.dll) that the Windows tests load to reach a Firebird
# server from a program running under wine. It is never shipped: on a
# broker's machine the program uses the host's own client.
#
# Built from Debian's firebird3.0 source with mingw-w64, the client library
# alone: the yvalve, remote and common files as the source's own Windows
# project files list them, with the Srp, Legacy_Auth and Arc4 plugins built
# in (as Firebird's Windows client has them), libtommath, the C++ runtime
# and winpthread linked statically. The DLL therefore needs nothing beside
# it but Windows' own DLLs. zlib (wire compression) and ICU are loaded by the
# client at run time only when present, so their headers are all it takes
# from them (the build machine's: zlib1g-dev, libicu-dev).
#
# Debian's tarball lacks the files Firebird's build generates; they are made
# here with native tools built from the same source (cloop for the interface
# header, btyacc for the parser's token header, makeHeader for the public
# ibase.h) and Debian's gpre (firebird3.0-utils) for the two .epp files,
# which gpre reads against an empty database made with isql-fb.
#
# Uses the main script's fonte, passo_silencioso, $cache, $nucleos and
# $toolchain. Each step is a bash script of its own run by passo_silencioso
# (any failing command ends it, and the step's failure line names it); the
# work is done on copies in $cache/obra-*, removed at the end.

# construir_libtommath <destino>: libtommath as a static library for
# Windows, <destino>/lib/libtommath.a and <destino>/include/tommath.h.
construir_libtommath() {
  local destino=$1
  fonte libtommath
  passo_silencioso "$cache/firebird-libtommath.log" "building libtommath for Windows failed" \
    "Read the compiler's messages above." \
    bash -euo pipefail -c "$(cat <<'PASSO'
fonte=$1 obra=$2 destino=$3 nucleos=$4
rm -rf "$obra"
cp -a "$fonte" "$obra"
make -C "$obra" -f makefile.mingw -j"$nucleos" libtommath.a \
  CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar RANLIB=x86_64-w64-mingw32-ranlib CFLAGS=-O2
install -D -m 644 "$obra/libtommath.a" "$destino/lib/libtommath.a"
install -D -m 644 "$obra/tommath.h" "$destino/include/tommath.h"
rm -rf "$obra"
PASSO
)" libtommath "$FONTE" "$cache/obra-libtommath" "$destino" "$nucleos"
}

# construir_firebird <destino>: <destino>/bin/fbclient.dll and the public
# headers in <destino>/include (firebird/Interface.h and what it includes).
construir_firebird() {
  local destino=$1 obra="$cache/obra-firebird" src

  # The build machine's tools and headers this needs.
  local falta=()
  command -v gpre >/dev/null 2>&1 || falta+=("gpre (firebird3.0-utils)")
  command -v isql-fb >/dev/null 2>&1 || falta+=("isql-fb (firebird3.0-utils)")
  command -v gcc >/dev/null 2>&1 && command -v g++ >/dev/null 2>&1 || falta+=("gcc and g++ (build-essential)")
  [ -f /usr/include/zlib.h ] || falta+=("zlib.h (zlib1g-dev)")
  [ -f /usr/include/unicode/ucnv.h ] || falta+=("ICU's headers (libicu-dev)")
  [ ${#falta[@]} -eq 0 ] || falhar "building the Firebird client for Windows needs ${falta[*]}" \
    "Run scripts/instalar-dependencias.sh, or install them with apt-get."

  rm -rf "$obra"
  mkdir -p "$obra"
  construir_libtommath "$obra/libtommath"
  fonte firebird3.0
  src=$FONTE

  # A copy of the source, with what the Windows build adds to it; the
  # source list and a CMake project for the DLL.
  passo_silencioso "$cache/firebird-preparar.log" "preparing Firebird's source for the Windows build failed" \
    "Read the messages above: a new Debian source may need construir_firebird in scripts/dependencias-windows/cliente-firebird.sh adjusted." \
    bash -euo pipefail -c "$(cat <<'PASSO'
src=$1 obra=$2
cp -a "$src/src" "$src/extern" "$obra/"
mkdir -p "$obra/defs" "$obra/maiusculas" "$obra/terceiros"
cp "$src/builds/win32/defs/firebird.def" "$obra/defs/"

# The configuration header: Firebird's MSVC one, its target checks on gcc's
# architecture macros.
sed -e 's/defined(_M_IX86)/defined(__i386__)/' -e 's/defined(_M_AMD64)/defined(__x86_64__)/' \
  "$obra/src/include/gen/autoconfig_msvc.h" >"$obra/src/include/gen/autoconfig.h"
grep -q 'defined(__x86_64__)' "$obra/src/include/gen/autoconfig.h" ||
  { echo "src/include/gen/autoconfig_msvc.h no longer tests _M_AMD64" >&2; exit 1; }

# Windows headers the source names with capitals (<Windows.h>): mingw's are
# lowercase, so each gets a one-line header of that name.
sysroot=/usr/x86_64-w64-mingw32/include
grep -rhoE '^\s*#\s*include\s*<[A-Za-z0-9_]*[A-Z][A-Za-z0-9_]*\.h>' \
    "$obra"/src/{common,yvalve,remote,auth,plugins,jrd,include} |
  sed 's/.*<\(.*\)>/\1/' | sort -u | while read -r nome; do
    if [ ! -f "$sysroot/$nome" ] && [ -f "$sysroot/${nome,,}" ]; then
      echo "#include <${nome,,}>" >"$obra/maiusculas/$nome"
    fi
  done

# zlib's and ICU's headers only: the client loads both at run time.
cp /usr/include/zlib.h /usr/include/zconf.h "$obra/terceiros/"
cp -r /usr/include/unicode "$obra/terceiros/"

# Debian's fbguard start-up patch makes the server's listener signal its
# guardian with kill(), which Windows lacks: the call is for POSIX only.
inet="$obra/src/remote/inet.cpp"
if grep -q 'FB_SIGNAL_PROCESS' "$inet"; then
  sed -i -e '/^\s*char \*parent_pid;\s*$/i #ifndef WIN_NT // kill() is POSIX only' \
    -e '/kill(atoi(parent_pid), SIGUSR1);/{n;a #endif // kill() is POSIX only' -e '}' "$inet"
  [ "$(grep -c 'kill() is POSIX only' "$inet")" -eq 2 ] ||
    { echo "Debian's start-up signal in src/remote/inet.cpp could not be guarded" >&2; exit 1; }
fi

# The client library's sources, as the newest Windows project files list
# them (gen/yvalve/ holds the two files gpre makes).
msvc=$(ls -d "$src"/builds/win32/msvc*/ | sort -V | sed -n '$p')
grep -ho '<ClCompile Include="[^"]*"' "$msvc"/{yvalve,remote,common}.vcxproj |
  sed -e 's/.*Include="//' -e 's/"$//' -e 's#\\#/#g' -e 's#^\.\./\.\./\.\./##' | sort -u >"$obra/fontes.txt"
[ "$(wc -l <"$obra/fontes.txt")" -gt 50 ] ||
  { echo "no source list for the client in $msvc" >&2; exit 1; }

cat >"$obra/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(fbclient C CXX)
file(STRINGS fontes.txt fontes)
add_library(fbclient SHARED ${fontes} defs/firebird.def)
set_target_properties(fbclient PROPERTIES PREFIX "")
target_include_directories(fbclient PRIVATE maiusculas src/include src/include/gen libtommath/include terceiros)
# Firebird's own Windows and mingw settings; UChar as in Debian's build.
target_compile_definitions(fbclient PRIVATE WIN32 NDEBUG SUPERSERVER MINGW WIN32_LEAN_AND_MEAN
  _CRT_SECURE_NO_WARNINGS UCHAR_TYPE=uint16_t)
# The language level and code generation Debian's build gives Firebird 3.
target_compile_options(fbclient PRIVATE -w -fmessage-length=0 -fno-strict-aliasing
  $<$<COMPILE_LANGUAGE:CXX>:-std=gnu++03 -fno-delete-null-pointer-checks -fno-lifetime-dse>)
# SSE 4.2's CRC instructions, as Firebird's own gcc builds compile this file.
set_source_files_properties(src/common/CRC32C.cpp PROPERTIES COMPILE_OPTIONS -msse4)
# Everything static but Windows' own DLLs; stripped.
target_link_options(fbclient PRIVATE -static -static-libgcc -static-libstdc++ -s -Wl,--enable-stdcall-fixup)
target_link_libraries(fbclient PRIVATE ${CMAKE_SOURCE_DIR}/libtommath/lib/libtommath.a
  ws2_32 mpr advapi32 ole32 shell32 user32)
EOF
PASSO
)" preparar "$src" "$obra"

  # Native tools from the same source.
  passo_silencioso "$cache/firebird-ferramentas.log" \
    "building Firebird's native build tools (cloop, btyacc, makeHeader) failed" \
    "Read the compiler's messages above; scripts/instalar-dependencias.sh installs the native compiler." \
    bash -euo pipefail -c "$(cat <<'PASSO'
obra=$1
mkdir -p "$obra/ferramentas"
g++ -O2 -o "$obra/ferramentas/cloop" "$obra"/extern/cloop/src/cloop/*.cpp
cd "$obra/extern/btyacc"
gcc -O2 -w -o "$obra/ferramentas/btyacc" closure.c error.c lalr.c lr0.c main.c mkpar.c output.c \
  mstring.c reader.c readskel.c skeleton.c symtab.c verbose.c warshall.c
g++ -O2 -o "$obra/ferramentas/makeHeader" "$obra/src/misc/makeHeader.cpp"
PASSO
)" ferramentas "$obra"

  # The generated files: the interface header, the parser's token header
  # (keywords.cpp reads it), array.cpp and blob.cpp from their .epp files
  # and the public ibase.h.
  passo_silencioso "$cache/firebird-gerados.log" \
    "generating Firebird's build files (cloop, btyacc, gpre, makeHeader) failed" \
    "Read the messages above." \
    bash -euo pipefail -c "$(cat <<'PASSO'
obra=$1
ferramentas="$obra/ferramentas" gerados="$obra/gerados"
mkdir -p "$gerados/lock" "$gerados/ibase" "$obra/gen/yvalve"

cd "$obra/src/include/firebird"
"$ferramentas/cloop" FirebirdInterface.idl c++ IdlFbInterfaces.h IDL_FB_INTERFACES_H Firebird I

cd "$gerados"
sed -n '/%type .*/p' <"$obra/src/dsql/parse.y" >types.y
sed 's/%type .*//' <"$obra/src/dsql/parse.y" >y.y
"$ferramentas/btyacc" -l -d -S "$obra/src/dsql/btyacc_fb.ske" y.y
mv y_tab.h "$obra/src/include/gen/parse.h"

# gpre reads the system tables of the database the .epp files name
# (yachts.lnk): any empty one will do. Its lock files stay here.
export FIREBIRD_LOCK="$gerados/lock"
echo "CREATE DATABASE '$gerados/metadados.fdb';" | isql-fb -q
ln -sfn metadados.fdb yachts.lnk
gpre -m -z -n "$obra/src/yvalve/array.epp" "$obra/gen/yvalve/array.cpp"
gpre -m -z -n "$obra/src/yvalve/blob.epp" "$obra/gen/yvalve/blob.cpp"

# The public ibase.h: the headers it includes, joined into one.
cd ibase
cp "$obra"/src/include/{types_pub.h,consts_pub.h,gen/iberror.h} "$obra/src/dsql/sqlda_pub.h" \
  "$obra/src/common/dsc_pub.h" "$obra"/src/jrd/{ibase.h,inf_pub.h,blr.h} .
"$ferramentas/makeHeader" <ibase.h >"$gerados/ibase.h"
PASSO
)" gerados "$obra"

  passo_silencioso "$cache/firebird-configurar.log" "configuring the Firebird client for Windows failed" \
    "Read CMake's messages above." \
    cmake -S "$obra" -B "$obra/obra" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_CXX_FLAGS_RELEASE=-O2
  passo_silencioso "$cache/firebird-compilar.log" "building the Firebird client for Windows failed" \
    "Read the compiler's messages above." \
    cmake --build "$obra/obra" --parallel "$nucleos"

  # The DLL and the headers a program includes: firebird/Interface.h with
  # the generated interface header, Message.h (it takes Boost's preprocessor
  # headers, as in Debian's firebird-dev), firebird/impl/ when the source has
  # it, and the public ibase.h and iberror.h.
  passo_silencioso "$cache/firebird-instalar.log" "installing the Firebird client into $destino failed" \
    "Read the messages above." \
    bash -euo pipefail -c "$(cat <<'PASSO'
obra=$1 destino=$2
install -D -m 644 "$obra/obra/fbclient.dll" "$destino/bin/fbclient.dll"
mkdir -p "$destino/include/firebird"
cp "$obra"/src/include/firebird/{Interface.h,IdlFbInterfaces.h,Message.h} "$destino/include/firebird/"
if [ -n "$(ls -A "$obra/src/include/firebird/impl" 2>/dev/null || true)" ]; then
  cp -r "$obra/src/include/firebird/impl" "$destino/include/firebird/"
fi
cp "$obra/gerados/ibase.h" "$destino/include/ibase.h"
cp "$obra/src/include/gen/iberror.h" "$destino/include/iberror.h"
PASSO
)" instalar "$obra" "$destino"
  rm -rf "$obra"
}
