#!/usr/bin/env bash
# with-display.sh COMMAND [ARG...]: runs the command on a virtual X display of its own (Xvfb, 1280x800,
# 24 bits) and ends the display afterwards; exits with the command's status.
#
# Why not `xvfb-run -a`: two of those started at the same moment pick the same display number, and the
# loser runs its command against the winner's server, which refuses it ("Authorization required").
# Here the X server picks a free number itself (-displayfd) and writes it once it accepts clients.
# The server never resets (-noreset): a reset when the last client goes drops a client that connects
# meanwhile, and the programs run here start and end many times.
set -u
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi
work=$(mktemp -d /tmp/diary-display-XXXXXX) || exit 1
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# One cookie: the server reads every entry of its file at start, whatever display it names; the client
# entry for the display number is added once the number is known.
auth="$work/Xauthority"
cookie=$(mcookie) || exit 1
: >"$auth"
xauth -q -f "$auth" add :0 . "$cookie" || exit 1

Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp -auth "$auth" \
  3>"$work/number" >"$work/server.log" 2>&1 &
server=$!
number=""
for ((i = 0; i < 600; i++)); do
  # The number is written whole, with its line end, once the server accepts clients.
  if [ "$(wc -l <"$work/number")" -ge 1 ]; then
    number=$(head -1 "$work/number")
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$number" ]; then
  echo "with-display.sh: the virtual X server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$number" . "$cookie" || exit 1
export DISPLAY=":$number" XAUTHORITY="$auth"
"$@"
