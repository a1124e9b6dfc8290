#!/bin/bash
# The store across program runs, on a fresh program folder, checked with the reference readers:
#   store_runs.sh STORE_RUN TEMPLATE NODE CHECK_SCRIPT MODULES DIGEST DAZED CLOUDY
# 1. first start in an empty folder: rj.fdb is the template, the login backup equals it byte for byte,
#    the login shows 岚笺; 2. after a normal exit the file begins with the mask and mdb-export cannot
#    open it; 3. at the next start the backup begins with the mask, the file with the Jet signature, and
#    mdb-reader reads the seed rows from it; 4. a start after a killed run changes nothing.
set -u
STORE_RUN=$1 TEMPLATE=$2 NODE=$3 CHECK=$4 MODULES=$5 DIGEST=$6 DAZED=$7 CLOUDY=$8
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
head16() { od -An -tx1 -N16 "$1" | tr -d ' \n'; }
# Two database files hold the same bytes, every one of them (a header write at a start or an end
# changes the first 16 bytes and nothing else).
same_data() { cmp -s "$1" "$2"; }
SIGNATURE=000100005374616e64617264204a6574

name=$("$STORE_RUN" start "$DIR") || fail "first start"
[ "$name" = "岚笺" ] || fail "first start shows '$name'"
same_data "$DIR/rj.fdb" "$TEMPLATE" || fail "rj.fdb is not the template"
cmp -s "$DIR/自动备份.数据" "$TEMPLATE" || fail "the login backup is not the template"

"$STORE_RUN" exit "$DIR" || fail "exit"
MASK=$(head16 "$DIR/rj.fdb")
[ "$MASK" != "$SIGNATURE" ] || fail "the file still begins with the signature after the exit"
if mdb-export "$DIR/rj.fdb" 用户 >/dev/null 2>&1; then fail "mdb-export opened the masked file"; fi

name=$("$STORE_RUN" start "$DIR") || fail "second start"
[ "$name" = "岚笺" ] || fail "second start shows '$name'"
[ "$(head16 "$DIR/自动备份.数据")" = "$MASK" ] || fail "the login backup does not begin with the mask"
[ "$(head16 "$DIR/rj.fdb")" = "$SIGNATURE" ] || fail "the file does not begin with the signature"
"$NODE" "$CHECK" --modules "$MODULES" --file "$DIR/rj.fdb" --password unused --digest "$DIGEST" \
  --dazed "$DAZED" --cloudy "$CLOUDY" || fail "mdb-reader does not read the seed rows"
mdb-export "$DIR/rj.fdb" 用户 | grep -q "岚笺" || fail "mdb-export does not read the user"

# The process ended without the shutdown steps (killed): the next start works the same way.
cp "$DIR/rj.fdb" "$DIR/before"
name=$("$STORE_RUN" start "$DIR") || fail "start after a killed run"
[ "$name" = "岚笺" ] || fail "start after a killed run shows '$name'"
same_data "$DIR/rj.fdb" "$DIR/before" || fail "a start after a killed run changed the file"
cmp -s "$DIR/自动备份.数据" "$DIR/before" || fail "the login backup is not the file as it was"
"$STORE_RUN" exit "$DIR" || fail "last exit"
[ "$(head16 "$DIR/rj.fdb")" = "$MASK" ] || fail "the last exit did not mask the file"
echo "store runs: ok"
