#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need, when
# any is missing: a bare Debian 12 with apt is enough to start from. Runs
# apt-get as root (directly or through password-less sudo). Packages named as
# arguments are installed too (the screenshot script's virtual display).
# tinyproxy is the proxy server of the download tests (started by the tests
# themselves), systemd gives systemd-analyze for checking the service units,
# acl gives setfacl to the service installer, sudo lets the installer test run
# the monitoring check as another user, man-db opens the manual page
# in the install test; the mingw-w64 cross compiler, Ninja and wine build and
# run the Windows tests (scripts/testar-windows.sh; Ninja also builds Qt for
# Windows; the test-only Firebird client for Windows takes zlib's and ICU's
# headers from zlib1g-dev and libicu-dev), and a virtual display (Xvfb), xdotool and ImageMagick show, drive
# and photograph the Windows program's window there; ccache lets a build in another
# clone of the tree reuse what an earlier one compiled.
source "$(dirname "$0")/comum.sh"

pacotes=(
  build-essential cmake pkg-config
  qt6-base-dev
  fonts-dejavu-core
  firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libgtest-dev libgmock-dev googletest
  python3 python3-botocore
  strace gdb
  tinyproxy systemd acl man-db sudo
  g++-mingw-w64-x86-64-posix ninja-build wine64
  xvfb xauth xdotool imagemagick
  zlib1g-dev libicu-dev
  ccache
  "$@"
)

faltando=()
for p in "${pacotes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done
# The local S3-compatible storage of the demo and the tests runs on Node.js
# (an already installed Node.js, from whatever source, is used as it is).
command -v npm >/dev/null 2>&1 || faltando+=(nodejs npm)
[ ${#faltando[@]} -eq 0 ] && exit 0

como_root || falhar "cannot install ${faltando[*]}: this needs root or password-less sudo" \
  "Install them with apt-get as root, or run this command as root."
echo "Installing: ${faltando[*]}"
export DEBIAN_FRONTEND=noninteractive
passo_silencioso /tmp/veltrax-apt-update.log "apt-get update failed" \
  "Check the network and the package sources in /etc/apt, then run the command again." \
  "${COMO_ROOT[@]}" apt-get update -q
passo_silencioso /tmp/veltrax-apt-install.log "apt-get could not install ${faltando[*]}" \
  "Read apt-get's messages above, mend the package sources or free disk space, then run the command again." \
  "${COMO_ROOT[@]}" apt-get install -y -q --no-install-recommends "${faltando[@]}"
