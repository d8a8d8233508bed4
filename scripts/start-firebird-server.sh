#!/usr/bin/env bash
# Starts the Debian Firebird 3 server on localhost for the tests that go
# through a server, and creates the user the host databases use. Safe to run
# again: an already running server is left alone.
#
# The port is Firebird's own, 3050, unless VELTRAX_FB_PORTA names another:
# for a second root on this machine's network (a fresh-machine check beside
# a server already running here), whose tests then name the server
# "localhost/PORT" (scripts/testar.sh does so).
source "$(dirname "$0")/comum.sh"

user=LUMETRA
password=604917382
lockdir=/tmp/firebird-server
porta=${VELTRAX_FB_PORTA:-3050}
conf=/etc/firebird/3.0/firebird.conf

# Debian's server binds to "localhost", which resolves to ::1 first where the
# hosts file names both addresses: either one will do.
listening() { (exec 3<>/dev/tcp/127.0.0.1/"$porta") 2>/dev/null || (exec 3<>/dev/tcp/::1/"$porta") 2>/dev/null; }

if listening; then
  echo "Firebird server already listening on localhost:$porta"
  exit 0
fi

# The port in the server's configuration (its default line, commented out,
# when the port is Firebird's own).
if [ "$porta" = 3050 ]; then
  sed -i 's/^RemoteServicePort = .*/#RemoteServicePort = 3050/' "$conf"
else
  sed -i '/^#\?RemoteServicePort = /d' "$conf"
  echo "RemoteServicePort = $porta" >>"$conf"
fi

# Create (or reset) the user in the security database while no server holds
# it open: the embedded engine writes it directly.
secdb=/var/lib/firebird/3.0/system/security3.fdb
isql-fb -q -user SYSDBA "$secdb" <<SQL >/dev/null 2>&1 || true
CREATE USER $user PASSWORD '$password';
COMMIT;
SQL
isql-fb -q -user SYSDBA "$secdb" <<SQL || falhar "the user $user could not be set up in $secdb" \
  "Read isql's message above; a server started outside this script may hold the file: stop it and run the command again."
ALTER USER $user PASSWORD '$password';
GRANT CREATE DATABASE TO USER $user;
COMMIT;
SQL
chown firebird:firebird "$secdb"

# The server keeps its lock files apart from the embedded engine of the
# tests (which run as the invoking user). Its standard input must not be a
# socket (as it is under some job runners): the server would take it for an
# inetd connection and wait on it instead of listening on the port.
install -d -o firebird -g firebird -m 0770 "$lockdir"
su -s /bin/sh firebird -c "FIREBIRD_LOCK=$lockdir nohup /usr/sbin/fbguard -forever </dev/null >/dev/null 2>&1 &"
for _ in $(seq 1 50); do
  listening && break
  sleep 0.2
done
if ! listening; then
  tail -n 20 /var/log/firebird/firebird3.0.log >&2 2>/dev/null || true
  falhar "the Firebird server did not start on localhost:$porta (its log is above: /var/log/firebird/firebird3.0.log)" \
    "Check that localhost resolves to a loopback address (/etc/hosts) and that nothing else holds port $porta."
fi
echo "Firebird server started on localhost:$porta with user $user"
