#!/usr/bin/env bash
# Runs every test: installs what is missing, builds everything, starts a
# Firebird server on loopback for the tests that go through a server (as
# root or with password-less sudo) and a local S3-compatible storage, and
# runs the whole suite; then the Windows cross build's tests under wine
# (scripts/testar-windows.sh), whose dependencies build meanwhile.
#
# Under CI (the CI environment variable set) a service that does not start
# fails the run; elsewhere its tests are skipped and the end of the run says so.
source "$(dirname "$0")/comum.sh"
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" || exit 1

# The Windows dependencies are built once from Debian's source (then found
# in their cache in seconds): on a fresh machine that is half an hour, so it
# runs in the background at low priority while this build and the Linux
# suite run, and the Windows part waits for it.
mkdir -p "$raiz/build"
log_dependencias="$raiz/build/dependencias-windows.log"
setsid nice -n 10 bash "$raiz/scripts/dependencias-windows.sh" >"$log_dependencias" 2>&1 </dev/null &
dependencias=$!
# (Nothing to end once it has finished: the kill's failure is no failure.)
trap 'kill -- -"$dependencias" 2>/dev/null || true' EXIT

bash "$raiz/scripts/compilar.sh" || exit 1

pulados=()
# sem_servico <what is missing> <which tests need it> <what to do>
sem_servico() {
  [ -z "${CI:-}" ] || falhar "$1, so $2 cannot run under CI" "$3"
  pulados+=("$1: $2 are skipped. $3")
}

if ! como_root; then
  sem_servico "no Firebird server (this needs root or password-less sudo)" \
    "the server cases (connections, locking, kill and outage tests)" "Run the tests as root to include them."
elif "${COMO_ROOT[@]}" env VELTRAX_FB_PORTA="${VELTRAX_FB_PORTA:-3050}" bash "$raiz/scripts/start-firebird-server.sh"; then
  # Firebird names a server on another port "host/port".
  export VELTRAX_TEST_FB_SERVER=localhost${VELTRAX_FB_PORTA:+/$VELTRAX_FB_PORTA}
else
  sem_servico "the Firebird server did not start (its reason is above)" \
    "the server cases (connections, locking, kill and outage tests)" \
    "Mend what it says, then run the command again."
fi

# A local S3-compatible storage for the attachment tests.
if s3=$(bash "$raiz/scripts/start-s3rver.sh" 4569); then
  { read -r VELTRAX_TEST_S3; read -r VELTRAX_TEST_S3_DADOS; } <<<"$s3"
  export VELTRAX_TEST_S3 VELTRAX_TEST_S3_DADOS
else
  sem_servico "the local S3 storage did not start (its reason is above)" \
    "the attachment end-to-end cases" "Mend what it says, then run the command again."
fi

cd "$raiz/build"
codigo=0
ctest --output-on-failure -j"$(nproc)" --timeout 600 || codigo=$?
for p in "${pulados[@]}"; do echo "Note: $p" >&2; done
[ "$codigo" -eq 0 ] || falhar "some tests failed (ctest exit code $codigo)" \
  "The failing tests and their output are listed above; run one alone with ctest -R <name> --output-on-failure."
if ! wait "$dependencias"; then
  tail -n 20 "$log_dependencias" >&2
  falhar "building the Windows dependencies failed (whole output in $log_dependencias)" \
    "Read its messages above, mend what they say and run the command again."
fi
bash "$raiz/scripts/testar-windows.sh" || exit 1
