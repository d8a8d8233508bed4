#!/usr/bin/env bash
# Pictures of the window for people: starts the integrator interactively on
# demo databases under a virtual display (Xvfb) and saves screenshots of the
# window idle, during a run, with the test panel shown (Ctrl+T) and with the
# initial-load button (Ctrl+I), into build/captura/ (the idle one also into
# docs/janela.png for the README).
source "$(dirname "$0")/comum.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" || exit 1
bash "$raiz/scripts/compilar.sh" VELTRAX_Integrador veltrax_hostdb_gerar captura_tela || exit 1

saida="$raiz/build/captura"
rm -rf "$saida"
mkdir -p "$saida"
"$raiz/build/hostdb/veltrax_hostdb_gerar" "$saida/banco" --tamanho 3000 \
  --programa "$raiz/build/startup/VELTRAX_Integrador" --pasta-programa "$saida/programa" >/dev/null \
  || falhar "the demo databases could not be created" "Read the generator's message above."
bucket=$(bash "$raiz/scripts/start-bucket-atualizacoes.sh" "$saida/bucket") || exit 1
bucket_pid=$(sed -n 2p <<<"$bucket")
export VELTRAX_ATUALIZACAO_URL=$(sed -n 1p <<<"$bucket")
s3=$(bash "$raiz/scripts/start-s3rver.sh" 4569) || exit 1
export VELTRAX_S3_ENDPOINT=$(head -1 <<<"$s3")

# A display of its own: the first free number from 99 on.
tela=99
while [ -e "/tmp/.X11-unix/X$tela" ] || [ -e "/tmp/.X$tela-lock" ]; do tela=$((tela + 1)); done
Xvfb ":$tela" -screen 0 1024x768x24 -nolisten tcp >"$saida/xvfb.log" 2>&1 &
xvfb=$!
programa_pid=
encerrar() {
  [ -n "$programa_pid" ] && kill "$programa_pid" 2>/dev/null
  kill "$xvfb" "$bucket_pid" 2>/dev/null
}
trap encerrar EXIT
export DISPLAY=":$tela"
for _ in $(seq 1 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 \
  || falhar "the virtual display did not start (see $saida/xvfb.log)" "Check that xvfb is installed."

(cd "$saida/programa" && exec ./VELTRAX_Integrador) >"$saida/integrador.log" 2>&1 &
programa_pid=$!
janela=$(timeout 30 xdotool search --sync --onlyvisible --name "VELTRAX INTEGRADOR" | sed -n 1p) \
  || falhar "the window did not appear (see $saida/integrador.log)" "Read the program's output there."
sleep 1

foto() {
  "$raiz/build/tools/captura_tela" "$saida/$1.png" "$janela" \
    || falhar "the screenshot $1 could not be taken" "Read the message above."
  echo "saved $saida/$1.png"
}
teclas() { xdotool windowfocus --sync "$janela" key --clearmodifiers "$1"; sleep 0.5; }

foto janela-repouso
# The button sits in the middle of the window, 290 pixels from its top.
xdotool mousemove --window "$janela" 325 310 click 1
sleep 1.5
foto janela-sincronizando
sleep 15  # until the run has ended
teclas ctrl+t
foto janela-painel-teste
teclas ctrl+t
teclas ctrl+i
foto janela-carga-inicial
mkdir -p "$raiz/docs"
cp "$saida/janela-repouso.png" "$raiz/docs/janela.png"
