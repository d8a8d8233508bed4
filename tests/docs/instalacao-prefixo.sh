#!/usr/bin/env bash
# The installed layout, as an administrator gets it from cmake --install:
# installs the build into a temporary prefix, checks where everything went,
# runs the installed program's --versao and --help, opens the installed
# manual page, checks that the installed service installer finds the program
# and the units beside it, and makes a demo run from the installed layout
# (the installed generator makes a stand-in and a program folder from the
# installed program; a local update bucket offers the stand-in transmitter).
#
#   instalacao-prefixo.sh <source tree> <build folder>
#
# Attachments go to the suite's local S3 storage when VELTRAX_TEST_S3 names
# it, otherwise to a closed loopback port (their entries then stay pending).
# Nothing leaves the machine.
set -euo pipefail
fonte=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tmp=$(mktemp -d /tmp/veltrax-instalacao.XXXXXX)
bucket_pid=
limpar() {
  [ -z "$bucket_pid" ] || kill "$bucket_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap limpar EXIT
falha() { echo "FAILED: $*" >&2; exit 1; }

prefixo=$tmp/prefixo
cmake --install "$build" --prefix "$prefixo" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; falha "cmake --install"; }

echo "== layout under the prefix"
for f in lib/veltrax-integrador/VELTRAX_Integrador bin/veltrax_hostdb_gerar \
    lib/systemd/system/veltrax-integrador@.service lib/systemd/system/veltrax-integrador@.timer \
    share/veltrax-integrador/instalar-servico.sh share/veltrax-integrador/remover-servico.sh \
    share/veltrax-integrador/comum.sh share/veltrax-integrador/acesso-servico.sh \
    libexec/veltrax-integrador/encerrar-restantes libexec/veltrax-integrador/verificar \
    libexec/veltrax-integrador/carga-inicial libexec/veltrax-integrador/como-servico.sh \
    share/man/man8/veltrax-integrador.8 share/man/pt_BR/man8/veltrax-integrador.8 \
    share/doc/veltrax-integrador/README.md share/doc/veltrax-integrador/docs/operacao.md share/doc/veltrax-integrador/docs/publicacao.md \
    share/doc/veltrax-integrador/docs/desenvolvimento.md share/doc/veltrax-integrador/docs/formatos.md \
    share/doc/veltrax-integrador/docs/janela.png; do
  [ -f "$prefixo/$f" ] || falha "$f is not under the prefix"
done
for f in lib/veltrax-integrador/VELTRAX_Integrador bin/veltrax_hostdb_gerar share/veltrax-integrador/instalar-servico.sh \
    libexec/veltrax-integrador/encerrar-restantes libexec/veltrax-integrador/verificar \
    libexec/veltrax-integrador/carga-inicial share/veltrax-integrador/remover-servico.sh; do
  [ -x "$prefixo/$f" ] || falha "$f is not executable"
done
# The program lives beside its working folder: never on the PATH.
[ ! -e "$prefixo/bin/VELTRAX_Integrador" ] || falha "the program is in bin/"
echo "ok"

programa=$prefixo/lib/veltrax-integrador/VELTRAX_Integrador
echo "== installed --versao and --help"
versao=$("$programa" --versao) || falha "--versao ended with exit code $?"
[ "$versao" = "$("$build/startup/VELTRAX_Integrador" --versao)" ] || falha "--versao printed \"$versao\""
ajuda=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$programa" --help) || falha "--help ended with exit code $?"
grep -q "^Uso: VELTRAX_Integrador" <<<"$ajuda" || falha "--help printed no usage"
# Nothing of an installation was made in the shared folder.
[ "$(ls "$prefixo/lib/veltrax-integrador")" = "VELTRAX_Integrador" ] || falha "--versao or --help wrote beside the program"
echo "version $versao; usage printed"

echo "== installed manual pages"
if command -v man >/dev/null 2>&1; then
  # page | its sections, "|"-separated
  while IFS='|' read -r pagina secoes; do
    texto=$(MANWIDTH=80 man -l "$prefixo/$pagina" 2>"$tmp/man.err") || falha "man -l $pagina failed: $(cat "$tmp/man.err")"
    IFS='|' read -r -a lista <<<"$secoes"
    for secao in "${lista[@]}"; do
      grep -q "^$secao" <<<"$texto" || falha "the manual page $pagina has no $secao section"
    done
    grep -q "systemd.service(5)" <<<"$texto" && grep -q "systemd.timer(5)" <<<"$texto" && grep -q "operacao.md" <<<"$texto" \
      || falha "the manual page $pagina does not name the guide, systemd.service(5) and systemd.timer(5)"
    ! grep -q . "$tmp/man.err" || falha "man -l $pagina warned: $(cat "$tmp/man.err")"
  done <<'PAGINAS'
share/man/man8/veltrax-integrador.8|NAME|SYNOPSIS|OPTIONS|ENVIRONMENT|EXIT STATUS|FILES|EXAMPLES|SEE ALSO
share/man/pt_BR/man8/veltrax-integrador.8|NOME|SINOPSE|OPÇÕES|AMBIENTE|CÓDIGOS DE SAÍDA|ARQUIVOS|EXEMPLOS|VEJA TAMBÉM
PAGINAS
  echo "ok"
else
  [ -z "${CI:-}" ] || falha "man is not installed (scripts/instalar-dependencias.sh installs man-db)"
  echo "man is not installed: the page is not rendered here"
fi

echo "== the installed service installer finds its files"
# The layout block of instalar-servico.sh, run from the installed copy.
bloco=$(sed -n '/^# From the source tree/,/^fi$/p' "$prefixo/share/veltrax-integrador/instalar-servico.sh")
[ -n "$bloco" ] || falha "instalar-servico.sh has no layout block"
origem=$(cd "$prefixo/share/veltrax-integrador" && bash -c \
  'set -e; raiz=$(cd "$(dirname "$0")/.." && pwd); eval "$1"; echo "$programa_padrao"; echo "$unidades_origem"; echo "$restantes_origem"' \
  "$prefixo/share/veltrax-integrador/instalar-servico.sh" "$bloco")
[ "$(sed -n 1p <<<"$origem")" = "$programa" ] || falha "the installer's program is $(sed -n 1p <<<"$origem")"
[ -f "$(sed -n 2p <<<"$origem")/veltrax-integrador@.service" ] || falha "the installer's units are not in $(sed -n 2p <<<"$origem")"
[ -x "$(sed -n 3p <<<"$origem")" ] || falha "the installer's clean-up $(sed -n 3p <<<"$origem") is missing"
origem=$(bash -c 'set -e; raiz=$(cd "$(dirname "$0")/.." && pwd); eval "$1"; echo "$programa_padrao"; echo "$unidades_origem"; echo "$restantes_origem"' \
  "$fonte/scripts/instalar-servico.sh" "$bloco")
[ "$(sed -n 1p <<<"$origem")" = "$fonte/build/startup/VELTRAX_Integrador" ] || falha "from the tree, the program is $(sed -n 1p <<<"$origem")"
[ "$(sed -n 2p <<<"$origem")" = "$fonte/contrib/systemd" ] || falha "from the tree, the units are $(sed -n 2p <<<"$origem")"
[ -x "$(sed -n 3p <<<"$origem")" ] || falha "from the tree, the clean-up $(sed -n 3p <<<"$origem") is missing"
echo "ok"

echo "== a demo run from the installed layout"
"$prefixo/bin/veltrax_hostdb_gerar" "$tmp/banco" --tamanho 20 --programa "$programa" \
  --pasta-programa "$tmp/programa" >"$tmp/gerar.log" 2>&1 || { cat "$tmp/gerar.log" >&2; falha "the installed generator"; }
bucket=$(bash "$fonte/scripts/start-bucket-atualizacoes.sh" "$tmp/bucket") || falha "the local update bucket did not start"
bucket_pid=$(sed -n 2p <<<"$bucket")
export VELTRAX_ATUALIZACAO_URL=$(sed -n 1p <<<"$bucket")
if [ -n "${VELTRAX_TEST_S3:-}" ]; then
  export VELTRAX_S3_ENDPOINT=$VELTRAX_TEST_S3
else
  porta=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
  export VELTRAX_S3_ENDPOINT=http://127.0.0.1:$porta
fi
codigo=0
(cd "$tmp/programa" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 300 ./VELTRAX_Integrador TALU) \
  >"$tmp/talu.log" 2>&1 || codigo=$?
[ "$codigo" -eq 0 ] || { cat "$tmp/talu.log" >&2; falha "TALU ended with exit code $codigo"; }
[ -x "$tmp/programa/Veltrax/sendQueue" ] || falha "the transmitter was not downloaded"
entregues=$(find "$tmp/programa/Veltrax/entregues" -name '*.json' 2>/dev/null | wc -l)
[ "$entregues" -gt 0 ] || { cat "$tmp/talu.log" >&2; falha "no document was delivered"; }
[ ! -e "$prefixo/lib/veltrax-integrador/Veltrax" ] || falha "the run wrote into the installed prefix"
estado=$(cd "$tmp/programa" && ./VELTRAX_Integrador --estado --json) || falha "--estado ended with exit code $?"
python3 - "$estado" "${VELTRAX_TEST_S3:+todos}" <<'PY' || falha "the status after the run: $estado"
import json, sys
e = json.loads(sys.argv[1])
assert e["ultima_execucao"]["fim"] is not None, "no end row"
assert e["pasta_fila"]["documentos"] == 0, "documents left in the queue folder"
if sys.argv[2]:
    assert e["filas"]["dados"]["pendentes"] == 0, "data entries pending"
    assert e["filas"]["anexos"]["pendentes"] == 0, "attachment entries pending"
PY
echo "TALU: exit code 0, $entregues documents delivered, status read by the installed program"
