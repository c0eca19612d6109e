#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, end-to-end runs and the
# terminal tests in tmux, on ltw and on ltw32.exe under Wine, then again
# under the sanitizers, and short fuzz runs.
#
#   bash scripts/test.sh          the whole run (what CI runs)
#   bash scripts/test.sh quick    format, layers, build, unit tests: the inner loop
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-full}
bash scripts/deps.sh test
jobs=$(nproc)
# Our own builds: the tests on, and every warning stops the build.
ours=(-DLTW_BUILD_TESTS=ON -DLTW_WERROR=ON)

echo "== Source format (clang-format, .clang-format)"
find compare console driver linestore platform viewer tools tests fuzz bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

echo "== Layers: every include points at its own layer or one below"
python3 scripts/check_layers.py

if [ "$mode" = quick ]; then
  echo "== Build and unit tests"
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ours[@]}" >/dev/null
  cmake --build build/test -j "$jobs"
  ctest --test-dir build/test --output-on-failure -j "$jobs" -L unit
  exit 0
fi

echo "== ltw32.exe, cross-built with MinGW-w64"
cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DLTW_WERROR=ON >/dev/null
cmake --build build/win32 -j "$jobs" --target ltw32

echo "== Release build and tests (ltw32.exe under Wine included)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ours[@]}" \
  -DLTW_WIN32_PROGRAM="$PWD/build/win32/ltw32.exe" >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== Man page lint, install, the .deb and the Win32 zip"
bash tests/install/packages_test.sh build/test build/win32

echo "== The README's install steps, as a user types them, in a clean copy of the tree"
bash tests/install/readme_steps_test.sh

echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer) and every test"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLTW_SANITIZE=ON "${ours[@]}" >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== Fuzz targets (clang, libFuzzer), short runs"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLTW_FUZZ=ON -DLTW_SANITIZE=ON -DLTW_WERROR=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_loader fuzz_cmdline fuzz_compare fuzz_keydecode fuzz_text \
  fuzz_hex
ctest --test-dir build/fuzz --output-on-failure -L fuzz
