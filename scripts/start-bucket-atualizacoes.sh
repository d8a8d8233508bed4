#!/usr/bin/env bash
# A local update bucket for the demo and the screenshots: the folder given
# gets the bucket's objects (a versions file offering no newer version, the
# local stand-in transmitter) and is served over HTTP on 127.0.0.1, on a free
# port, by Python's http.server in the background.
#
#   start-bucket-atualizacoes.sh <folder>
#
# Prints two lines on standard output: the bucket's address (for
# VELTRAX_ATUALIZACAO_URL) and the server's process id (to end it).
source "$(dirname "$0")/comum.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || falhar "usage: start-bucket-atualizacoes.sh <folder>" "Name the folder to serve."
pasta=$1
command -v python3 >/dev/null || falhar "python3 is not installed" "Run scripts/instalar-dependencias.sh."

objetos="$pasta/integrador-atualizacoes"
mkdir -p "$objetos/sendQueueV2"
printf 'VELTRAX Integrador: versoes publicadas\r\n\r\n\r\nversao=2.00\r\nminima=5.00\r\n\r\n' \
  >"$objetos/veltrax_versoes.txt"
install -m 0644 "$raiz/scripts/sendQueue-local" "$objetos/sendQueueV2/sendQueue"

log="$pasta.log"
# Made before the server starts, so that reading it never races the
# background shell's redirection.
: >"$log"
nohup python3 -u -m http.server --bind 127.0.0.1 --directory "$pasta" 0 </dev/null >"$log" 2>&1 &
servidor=$!
porta=
for _ in $(seq 1 100); do
  porta=$(sed -n 's/^Serving HTTP on [^ ]* port \([0-9]*\).*/\1/p' "$log")
  [ -n "$porta" ] && break
  kill -0 "$servidor" 2>/dev/null || break
  sleep 0.1
done
[ -n "$porta" ] || { cat "$log" >&2; falhar "the local update bucket did not start" "Read its output above."; }
printf 'http://127.0.0.1:%s\n%s\n' "$porta" "$servidor"
