#!/usr/bin/env bash
# Starts the local S3-compatible storage (s3rver, installed from the npm
# registry into build/s3rver on first use) on 127.0.0.1, with the production
# and test buckets, data in build/s3rver-dados. Safe to run again: a storage
# of this project already answering on the port is used as it is.
#
#   start-s3rver.sh [port]      (default 4569)
#
# Prints two lines on standard output, the storage's endpoint and its data
# folder (a storage already running may be another checkout's); messages go
# to standard error. When the port is taken by another program, the next free
# port is used and said.
source "$(dirname "$0")/comum.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
pedida=${1:-4569}

escutando() { (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null; }

# The data folder of this project's storage on port $1, or nothing (and a
# non-zero code) when something else answers there. A storage of this
# project whose data folder cannot be seen from here (another machine's
# root sharing the network) is of no use to the tests: it counts as another.
pasta_da_nossa() {
  local resposta dados
  resposta=$(timeout 3 bash -c 'exec 3<>/dev/tcp/127.0.0.1/'"$1"'
    printf "GET /.veltrax-s3rver HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3
    cat <&3' 2>/dev/null) || true
  dados=$(printf '%s\n' "$resposta" | sed -n 's/^veltrax-s3rver //p' | tr -d '\r')
  [ -n "$dados" ] && [ -d "$dados" ] && printf '%s\n' "$dados"
}

instalar_s3rver() {
  [ -d "$raiz/build/s3rver/node_modules/s3rver" ] && return 0
  command -v npm >/dev/null 2>&1 || falhar "npm is not installed" \
    "Run scripts/instalar-dependencias.sh (or install nodejs and npm) and try again."
  echo "Installing s3rver from the npm registry into build/s3rver" >&2
  mkdir -p "$raiz/build/s3rver"
  passo_silencioso "$raiz/build/s3rver-npm.log" "npm could not install s3rver" \
    "Check that the npm registry can be reached (npm ping), then run the command again." \
    npm install --prefix "$raiz/build/s3rver" --no-audit --no-fund s3rver@3
}

porta=$pedida
while escutando "$porta"; do
  if dados=$(pasta_da_nossa "$porta"); then
    echo "S3 storage already running on 127.0.0.1:$porta (data in $dados)" >&2
    printf 'http://127.0.0.1:%s\n%s\n' "$porta" "$dados"
    exit 0
  fi
  echo "Port $porta is taken by another program (not this project's S3 storage, or one whose data folder is not here)." >&2
  porta=$((porta + 1))
  [ "$porta" -le $((pedida + 20)) ] || falhar "ports $pedida to $((pedida + 20)) are all taken" \
    "Stop the programs listening there or pass another port: start-s3rver.sh <port>."
done

instalar_s3rver
dados="$raiz/build/s3rver-dados"
log="$raiz/build/s3rver-$porta.log"
mkdir -p "$dados"
NODE_PATH="$raiz/build/s3rver/node_modules" nohup node "$raiz/scripts/s3rver-local.js" \
  "$dados" "$porta" fifdjlt-zdikfz-klec veltrax-anexos-dev </dev/null >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  pasta_da_nossa "$porta" >/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! pasta_da_nossa "$porta" >/dev/null; then
  cat "$log" >&2
  falhar "the local S3 storage did not start on 127.0.0.1:$porta (its output is above and in $log)" \
    "Mend what it says, or delete build/s3rver to install it again, then run the command again."
fi
echo "S3 storage started on 127.0.0.1:$porta" >&2
printf 'http://127.0.0.1:%s\n%s\n' "$porta" "$dados"
