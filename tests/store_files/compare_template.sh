#!/bin/bash
# compare_template.sh PASSWORD_FILE NODE COMPARE_MJS JET_DUMP MODULES FILE
# Runs the reader comparison (tests/validators/compare.mjs) on a file that has the database password,
# reading the password from a file of the build tree so that it appears in no test command or log.
set -eu
password=$(cat "$1")
exec "$2" "$3" --dump "$4" --modules "$5" --file "$6" --password "$password"
