#!/usr/bin/env bash
# Checks the #include lines of the product's folders against the layers of the program:
#   app -> features (workspace, editor, accounts, frame, links, backup) -> store -> platform -> jet
# (resources, the compiled-in pictures, sits beside platform). A folder may include only the folders
# listed for it below; jet, platform and store include nothing of the features, features meet only in
# app, and no two folders include each other. Prints every include that breaks the rule; exit 1 then.
#   scripts/check-layers.sh [REPOSITORY]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"

# folder: the folders it may include (besides itself)
declare -A allowed=(
  [jet]=""
  [platform]="jet"
  [resources]="platform"
  [store]="platform jet"
  # The main window lays itself out with the anchor layout of the frame.
  [workspace]="store platform jet resources frame"
  [editor]="store platform jet resources"
  [accounts]="store platform jet resources"
  [frame]="platform jet resources"
  [links]="platform jet resources"
  [backup]="store platform jet"
  [app]="workspace editor accounts frame links backup store platform jet resources"
)

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  # file:line:#include "target/..." -> "file target/..."
  while read -r file included; do
    target=${included%%/*}
    [ "$target" = "$included" ] && continue                        # a file beside it, no folder named
    [ -n "${allowed[$target]+x}" ] || continue                      # not one of the product's folders
    [ "$target" = "$folder" ] && continue
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) echo "$file: includes $included ($folder may not depend on $target)"; status=1 ;;
    esac
  done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" --include='*.h' --include='*.cpp' |
           sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1 \2/' || true)
done

# The table itself must stay free of cycles.
declare -A state=()
visit() {
  local f=$1 d
  state[$f]=open
  for d in ${allowed[$f]}; do
    if [ "${state[$d]:-}" = open ]; then echo "the allowed dependencies form a cycle through $f and $d"; status=1
    elif [ -z "${state[$d]:-}" ]; then visit "$d"; fi
  done
  state[$f]=done
}
for f in "${!allowed[@]}"; do [ -z "${state[$f]:-}" ] && visit "$f"; done

[ $status -eq 0 ] && echo "include layers: ok"
exit $status
