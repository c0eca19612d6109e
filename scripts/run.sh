#!/usr/bin/env bash
# Builds ltw (Release) and runs it on two files: the example pair by default.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# A build folder made by the README's install steps keeps its own generator.
generator=(-G Ninja)
[ -f build/release/CMakeCache.txt ] && generator=()
cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target ltw
if [ $# -eq 0 ]; then set -- examples/old.txt examples/new.txt; fi
exec build/release/ltw "$@"
