#!/usr/bin/env bash
# A private CUPS print service for tests and trial runs: its own cupsd, configured in a folder of the
# caller's, listening only on a socket in that folder, with file-backed PDF queues that write each job
# into a file. Nothing of the system's print service is read or changed.
#
#   private_cups.sh start DIR [QUEUE...]  start cupsd in DIR (ready when this returns) and add the queues,
#                                         the first one the server's default
#   private_cups.sh add DIR QUEUE         add a file-backed PDF queue; its jobs go to DIR/QUEUE.pdf
#   private_cups.sh remove DIR QUEUE      delete a queue
#   private_cups.sh default DIR QUEUE     make a queue the server's default
#   private_cups.sh reject DIR QUEUE      make a queue refuse new jobs (cupsreject)
#   private_cups.sh wait DIR              wait until no job is pending or printing
#   private_cups.sh stop DIR              stop cupsd (by the pid it was started with) and wait for its end
#   private_cups.sh env DIR               print the client environment as shell assignments
#
# Clients reach the service with the environment that `env` prints: CUPS_SERVER (the socket),
# CUPS_SERVERROOT (client settings and, for root, the lpoptions file that holds a user-chosen default)
# and HOME (a user's lpoptions), all inside DIR; LPDEST and PRINTER must be unset.
# Exit status of start: 0 ready, 3 when there is no cupsd to start (the caller may skip), 1 otherwise.
set -uo pipefail

command=${1:?command}
dir=${2:?folder}
dir=$(cd "$dir" 2>/dev/null && pwd) || { echo "private_cups: no folder $2" >&2; exit 1; }
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
cupsd=/usr/sbin/cupsd

client_env() {
  export CUPS_SERVER="$dir/cups.sock" CUPS_SERVERROOT="$dir/client" HOME="$dir/home"
  unset LPDEST PRINTER
}

ready() { [ -S "$dir/cups.sock" ] && lpstat -r 2>/dev/null | grep -q 'is running'; }

add_queue() {
  # -P takes the PPD file itself, so no driver database is needed.
  lpadmin -p "$1" -E -v "file://$dir/$1.pdf" -P "$ppd" 2>"$dir/log/lpadmin.err" ||
    { cat "$dir/log/lpadmin.err" >&2; return 1; }
}

case "$command" in
  start)
    shift 2
    if [ ! -x "$cupsd" ] || ! command -v lpadmin >/dev/null || [ ! -f "$ppd" ]; then
      echo "private_cups: cupsd, lpadmin or the Generic PDF PPD is not installed" >&2
      exit 3
    fi
    mkdir -p "$dir/etc" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/client" "$dir/home"
    # Filters run as the service's user: they must reach the spool folder inside DIR.
    chmod 755 "$dir"
    user_lines="User lp
Group lp
SystemGroup root"
    if [ "$(id -u)" -ne 0 ]; then user_lines="SystemGroup $(id -gn)"; fi
    cat > "$dir/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool
Printcap $dir/printcap
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
$user_lines
EOF
    cat > "$dir/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    : > "$dir/client/client.conf"
    "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! > "$dir/cupsd.pid"
    client_env
    for _ in $(seq 1 200); do
      ready && break
      kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
      sleep 0.05
    done
    if ! ready; then
      echo "private_cups: cupsd did not start:" >&2
      cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
      kill "$(cat "$dir/cupsd.pid")" 2>/dev/null
      exit 3
    fi
    first=""
    for queue in "$@"; do
      add_queue "$queue" || exit 1
      [ -n "$first" ] || first=$queue
    done
    if [ -n "$first" ]; then lpadmin -d "$first" || exit 1; fi
    ;;
  add) client_env; add_queue "${3:?queue}" ;;
  remove) client_env; lpadmin -x "${3:?queue}" ;;
  default) client_env; lpadmin -d "${3:?queue}" ;;
  reject) client_env; cupsreject "${3:?queue}" ;;
  wait)
    client_env
    for _ in $(seq 1 600); do
      [ -z "$(lpstat -W not-completed -o 2>/dev/null)" ] && break
      sleep 0.05
    done
    [ -z "$(lpstat -W not-completed -o 2>/dev/null)" ] || { echo "private_cups: jobs still pending" >&2; exit 1; }
    ;;
  stop)
    [ -f "$dir/cupsd.pid" ] || exit 0
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null
    # Gone, or ended and waiting to be reaped by whoever adopted it.
    for _ in $(seq 1 200); do
      state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || break
      [ "$state" = Z ] && break
      sleep 0.05
    done
    rm -f "$dir/cupsd.pid"
    ;;
  env)
    printf 'CUPS_SERVER=%q CUPS_SERVERROOT=%q HOME=%q\n' "$dir/cups.sock" "$dir/client" "$dir/home"
    ;;
  *) echo "private_cups: unknown command $command" >&2; exit 1 ;;
esac
