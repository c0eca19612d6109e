#!/usr/bin/env bash
# Short, repeatable runs of every fuzz target: a fixed seed and a fixed number
# of inputs, starting from the checked-in corpus (new inputs go to a scratch
# directory, not into the tree). Stops at the first target that finds a
# fault; the input that shows it is kept in BUILD-DIR/fuzz/.
#
#   bash fuzz/short_runs.sh BUILD-DIR
set -euo pipefail
build=$(cd "${1:?usage: short_runs.sh BUILD-DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for target in loader:40000 cmdline:100000 compare:40000 keydecode:20000 text:40000 hex:2000; do
  name=${target%%:*}
  runs=${target##*:}
  mkdir -p "$work/$name"
  if ! "$build/fuzz/fuzz_$name" -seed=1 -runs="$runs" -artifact_prefix="$build/fuzz/" \
      "$work/$name" "$here/corpus/$name" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log"
    echo "fuzz_$name found a fault; the input is in $build/fuzz/"
    exit 1
  fi
  echo "fuzz_$name: $runs inputs, no fault"
done
