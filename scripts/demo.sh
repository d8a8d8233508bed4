#!/usr/bin/env bash
# The integrator's main job on the embedded engine: installs what is missing,
# builds the integrator and the stand-in generator, creates a demo host
# database and a program folder configured for it, runs
# "VELTRAX_Integrador TALU" there and tells what happened.
source "$(dirname "$0")/comum.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
tamanho=${VELTRAX_DEMO_TAMANHO:-200}
bash "$raiz/scripts/instalar-dependencias.sh" || exit 1
bash "$raiz/scripts/compilar.sh" VELTRAX_Integrador veltrax_hostdb_gerar || exit 1

demo="$raiz/build/demo"
rm -rf "$demo"
echo "== Creating the demo host databases ($tamanho queue entries) and program folder"
"$raiz/build/hostdb/veltrax_hostdb_gerar" "$demo/banco" --tamanho "$tamanho" \
  --programa "$raiz/build/startup/VELTRAX_Integrador" --pasta-programa "$demo/programa" \
  || falhar "the demo databases could not be created" "Read the generator's message above."

# The update bucket is a local one: it offers no newer version, and its
# transmitter is a local stand-in that "delivers" documents into
# Veltrax/entregues/ (the real one ships them to the cloud). The integrator
# downloads it at its first start, as on a new installation.
bucket=$(bash "$raiz/scripts/start-bucket-atualizacoes.sh" "$demo/bucket") || exit 1
{ read -r bucket_url; read -r bucket_pid; } <<<"$bucket"
trap 'kill "$bucket_pid" 2>/dev/null || true' EXIT
export VELTRAX_ATUALIZACAO_URL=$bucket_url

# Attachments go to a local S3-compatible storage instead of Amazon S3.
s3=$(bash "$raiz/scripts/start-s3rver.sh" 4569) || exit 1
{ read -r endpoint; read -r dados; } <<<"$s3"
export VELTRAX_S3_ENDPOINT=$endpoint

echo "== Running: VELTRAX_Integrador TALU (attachments to $VELTRAX_S3_ENDPOINT)"
# The demo data holds empty attachments on purpose; their lines are expected.
echo "   The demo data holds empty attachments on purpose: the run gives each up with one"
echo "   line \"Erro: ANEXO INVÁLIDO. Arquivo vazio (0KB). ...\" (expected, not a fault of the demo)."
codigo=0
(cd "$demo/programa" && timeout 600 ./VELTRAX_Integrador TALU) || codigo=$?
echo "exit code: $codigo"

echo "== What happened"
echo "requests to the local update bucket ($VELTRAX_ATUALIZACAO_URL):"
sed -n 's/.*"\(GET [^ ]*\) HTTP[^"]*" \([0-9]*\).*/    \1 -> \2/p' "$demo/bucket.log"
[ -x "$demo/programa/Veltrax/sendQueue" ] && echo "transmitter downloaded: Veltrax/sendQueue"
bash "$raiz/scripts/relatorio-execucao.sh" "$demo/programa"
echo "attachments stored in the local S3 storage ($dados): $(find "$dados" -name '*._S3rver_object' | wc -l)"
find "$dados" -name '*._S3rver_object' | sort | sed -n 1,3p | sed "s|$dados/||; s|._S3rver_object||; s/^/    /"
"$raiz/build/hostdb/veltrax_hostdb_gerar" --resumo "$demo/banco"
[ "$codigo" -eq 0 ] || falhar "the integrator ended with exit code $codigo" "Read its run log above."
