#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, end-to-end runs and the
# terminal tests in tmux.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
jobs=$(nproc)

echo "== Release build and tests"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer) and every test"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLTW_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== Fuzz targets (clang, libFuzzer), short runs"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLTW_FUZZ=ON -DLTW_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_loader fuzz_cmdline fuzz_compare fuzz_keydecode
bash fuzz/short_runs.sh build/fuzz
