#!/usr/bin/env bash
# Tells what a run of the integrator left in a program folder: the databases
# it was configured for, the run log, and the documents in the queue folder.
source "$(dirname "$0")/comum.sh"
programa=${1:?usage: relatorio-execucao.sh <program folder>}
veltrax="$programa/Veltrax"

banco=$(sed -n 's/^[Bb]anco_[Dd]atabase[Nn]ame *= *//p' "$programa/config/talu.ini" | tr -d '\r')
echo "data database (config/talu.ini): $banco"

logs=$(find "$veltrax/logs" -name 'integrador-*.log' 2>/dev/null | sort)
if [ -z "$logs" ]; then
  echo "run log: no entries (no failure was logged)"
else
  for f in $logs; do
    echo "run log: $f"
    tr '\r' '\n' <"$f" | sed '/^$/d; s/^/    /'
  done
fi
if [ -n "$logs" ] && grep -q "ERRO 1 \|ERRO 2 " $logs; then
  echo "databases: NOT opened (see the run log)"
else
  echo "databases: data and attachments databases opened"
fi
echo "documents waiting in the queue folder: $(find "$veltrax/fila" -type f 2>/dev/null | wc -l)"
if [ -d "$veltrax/entregues" ]; then
  echo "documents delivered by the local transmitter: $(find "$veltrax/entregues" -type f | wc -l)"
  exemplo=$(find "$veltrax/entregues" -name 'CLIENTES_*' | sort | sed -n 1p)
  if [ -n "$exemplo" ]; then
    echo "a delivered document ($(basename "$exemplo")):"
    tr -d '\r' <"$exemplo" | sed -n 1,25p | sed 's/^/    /'
    echo "    ..."
  fi
fi
