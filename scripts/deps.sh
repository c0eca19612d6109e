#!/usr/bin/env bash
# Installs the Debian packages the build (and, with "test", the test suite)
# needs, when they are missing. Safe to run again: it installs nothing twice.
set -euo pipefail

# groff-base typesets the man page as text for the Win32 zip; zip makes it.
packages=(cmake ninja-build g++ libncurses-dev python3 groff-base zip)
if [ "${1:-}" = test ]; then
  packages+=(libgtest-dev tmux g++-mingw-w64-x86-64 wine64 wine clang libclang-rt-14-dev clang-format util-linux
    mandoc groff-base dpkg unzip git unicode-data patch diffutils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
