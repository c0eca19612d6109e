#!/usr/bin/env bash
# The README's install steps as a user types them: in a clean copy of the
# tree (the files git knows, nothing built), the commands under
# "## Installing" run with the default generator and a Release build, the
# prefix being a temporary folder for ~/.local; the installed ltw runs, and
# scripts/run.sh works in the same copy afterwards.
#
#   bash tests/install/readme_steps_test.sh
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The indented command lines of the README's "## Installing" section.
mapfile -t steps < <(awk '/^## /{inside = ($0 == "## Installing")} inside && /^    [a-z]/{sub(/^    /, ""); print}' \
  "$source/README.md")
[ ${#steps[@]} -ge 2 ] || { echo "FAIL no install steps found in README.md"; exit 1; }

mkdir "$work/tree"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -C "$work/tree" -xf -
cd "$work/tree"
for step in "${steps[@]}"; do
  step=${step//\~\/.local/$work/prefix}
  echo "\$ $step"
  bash -c "$step" >"$work/log" 2>&1 || { echo "FAIL $step"; tail -n 40 "$work/log"; exit 1; }
done
"$work/prefix/bin/ltw" --version | grep -q '^Linetwin ' || { echo "FAIL the installed ltw gives no banner"; exit 1; }
[ -f "$work/prefix/share/man/man1/ltw.1" ] || { echo "FAIL no man page installed"; exit 1; }
bash scripts/run.sh --version >"$work/log" 2>&1 || { echo "FAIL scripts/run.sh after the install steps"; cat "$work/log"; exit 1; }
grep -q '^Linetwin ' "$work/log" || { echo "FAIL scripts/run.sh gives no banner"; cat "$work/log"; exit 1; }
echo "ok   the README's install steps and scripts/run.sh, in a clean copy"
