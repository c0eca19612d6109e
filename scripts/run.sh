#!/usr/bin/env bash
# Builds ltw (Release) and runs it on two files: the example pair by default.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target ltw
if [ $# -eq 0 ]; then set -- examples/old.txt examples/new.txt; fi
exec build/release/ltw "$@"
