#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info): the targets
# named as arguments, or everything. The compiler's output goes to
# build/compilar.log; when the build fails its messages are shown.
source "$(dirname "$0")/comum.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
log="$raiz/build/compilar.log"
mkdir -p "$raiz/build"

alvos=()
for alvo in "$@"; do alvos+=(--target "$alvo"); done
echo "Building ${*:-everything} (compiler output in build/compilar.log)" >&2
inicio=$(date +%s)
passo_silencioso "$log" "CMake could not configure the build" \
  "Run scripts/instalar-dependencias.sh to install what is missing, then run the command again." \
  cmake -S "$raiz" -B "$raiz/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $(lancador_compilador)
if ! cmake --build "$raiz/build" -j"$(nproc)" "${alvos[@]}" >>"$log" 2>&1; then
  grep -v '^\[ *[0-9]*%\]' "$log" | tail -n 60 >&2
  falhar "the build failed (whole output in $log)" \
    "Read the compiler's messages above; after installing or mending what they name, run the command again."
fi
echo "Built in $(( $(date +%s) - inicio )) s" >&2
