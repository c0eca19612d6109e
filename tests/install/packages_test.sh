#!/usr/bin/env bash
# The program as it is installed and shipped: the man page passes the lint,
# `cmake --install` puts every file in its place under a temporary prefix,
# the .deb holds them under /usr, depends on the terminal library's runtime
# and runs from a throwaway root, and the Win32 zip holds ltw32.exe with the
# README and the man page as text.
#
#   bash tests/install/packages_test.sh POSIX-BUILD-DIR [WIN32-BUILD-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: packages_test.sh POSIX-BUILD-DIR [WIN32-BUILD-DIR]}" && pwd)
win32=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # check DESCRIPTION COMMAND...: runs the command, reports ok or FAIL
  local what=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    sed 's/^/     /' "$work/out"
    failures=$((failures + 1))
  fi
}

# Holds when every further argument is a line of the listing in $1.
listed() {
  local listing=$1
  shift
  for entry in "$@"; do
    grep -qxF -- "$entry" "$listing" || { echo "missing: $entry"; cat "$listing"; return 1; }
  done
}

version=$(sed -n 's/^project(linetwin VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
printf 'one\ntwo\n' >"$work/a.txt"
printf 'one\nTWO\n' >"$work/b.txt"

# Runs an installed ltw: the banner, and a batch comparison's exit code.
runs() {
  local ltw=$1
  "$ltw" --version | grep -q "^Linetwin $version " || { echo "no banner"; return 1; }
  local code=0
  "$ltw" -b "$work/a.txt" "$work/b.txt" >/dev/null || code=$?
  [ "$code" -eq 1 ] || { echo "exit code $code, expected 1"; return 1; }
}

# The man page as configured into the build (the version in its .TH line):
# no warning from either formatter.
lint() {
  local out
  out=$(mandoc -T lint -W warning "$build/man/ltw.1" 2>&1) || { echo "$out"; return 1; }
  [ -z "$out" ] || { echo "$out"; return 1; }
  out=$(groff -man -ww -z "$build/man/ltw.1" 2>&1)
  [ -z "$out" ] || { echo "$out"; return 1; }
  grep -q "^\.TH LTW 1 [0-9-]* \"Linetwin $version\" " "$build/man/ltw.1" ||
    { echo "the .TH line does not hold version $version"; return 1; }
}
check "man page: mandoc -T lint and groff -ww, no warnings" lint

# The man page's OPTIONS describe the switches the program has, read from
# its --help list: each long name in a heading line, with its single letter
# (the digits as "-1 .. -9") in the same line, and no long name the program
# does not know.
switches_described() {
  python3 - "$build/ltw" "$build/man/ltw.1" <<'PYTHON'
import re, subprocess, sys
ltw, man = sys.argv[1:3]
shown = subprocess.run([ltw, "--help"], capture_output=True, text=True,
                       stdin=subprocess.DEVNULL).stdout
listed = shown.split("  long options:\n", 1)[1]
with open(man, encoding="utf-8") as f:
    options = f.read().split("\n.SH OPTIONS", 1)[1].split("\n.SH ", 1)[0]
heads = [l for l in options.splitlines() if l.startswith((".B ", ".BR "))]
def roff(text):
    return re.escape(text.replace("-", "\\-")) + r"(?![a-z0-9]|\\-)"
problems, names = [], set()
for line in listed.splitlines():
    m = re.match(r"    (--[a-z0-9][a-z0-9-]*)(\[=\S+\]|=\S+)? +(-\S)?", line)
    if not m:
        continue
    names.add(m.group(1))
    hits = [h for h in heads if re.search(roff(m.group(1)), h)]
    if not hits:
        problems.append("not described: " + m.group(1))
        continue
    letter = m.group(3)
    want = re.escape(r'\-1 " .. " \-9') if letter == "-N" else roff(letter) if letter else None
    if want and not re.search(want, hits[0]):
        problems.append("%s without %s: %s" % (m.group(1), letter, hits[0]))
if len(names) < 10:
    problems.append("--help lists only %d long options" % len(names))
for h in heads:
    # Quoted text is an example (a message naming an option that is none).
    for name in re.findall(r"\\-\\-((?:[a-z0-9]|\\-)+)", re.sub(r'"[^"]*"', "", h)):
        if "--" + name.replace("\\-", "-") not in names:
            problems.append("described, but not in --help: --" + name.replace("\\-", "-"))
print("\n".join(problems))
sys.exit(1 if problems else 0)
PYTHON
}
check "man page: every switch of ltw --help described, none beyond them" switches_described

install_tree() {
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  (cd "$work/prefix" && find . -type f | sort) >"$work/installed"
  listed "$work/installed" ./bin/ltw ./share/man/man1/ltw.1 ./share/doc/linetwin/README
  [ "$(wc -l <"$work/installed")" -eq 3 ] || { cat "$work/installed"; return 1; }
  runs "$work/prefix/bin/ltw"
}
check "cmake --install into a temporary prefix" install_tree

deb() {
  (cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
  local arch
  arch=$(dpkg --print-architecture)
  local package="$work/deb/linetwin_${version}_${arch}.deb"
  [ -f "$package" ] || { ls "$work/deb"; return 1; }
  dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/deb.list"
  listed "$work/deb.list" ./usr/bin/ltw ./usr/share/man/man1/ltw.1 ./usr/share/doc/linetwin/README
  dpkg-deb -f "$package" Package | grep -qx linetwin
  dpkg-deb -f "$package" Version | grep -qx "$version"
  dpkg-deb -f "$package" Depends | grep -q "libncursesw6"
  dpkg -x "$package" "$work/root"
  runs "$work/root/usr/bin/ltw"
}
check "cpack -G DEB: contents, depends, runs from a throwaway root" deb

zip_package() {
  cmake --build "$win32" --target ltw32 ltw_man_text ltw_readme_text >/dev/null
  (cd "$win32" && cpack -G ZIP -B "$work/zip" >/dev/null)
  local package="$work/zip/linetwin-${version}-win32.zip"
  [ -f "$package" ] || { ls "$work/zip"; return 1; }
  unzip -Z1 "$package" | sort >"$work/zip.list"
  listed "$work/zip.list" ltw32.exe README.txt ltw.txt
  # The man page as text: its sections, no formatter escapes or overstrikes;
  # both texts with CR LF line ends, every one of them.
  unzip -p "$package" ltw.txt >"$work/ltw.txt"
  grep -q $'^SYNOPSIS\r$' "$work/ltw.txt" && grep -q $'^EXIT STATUS\r$' "$work/ltw.txt"
  ! grep -q $'[\b\033]' "$work/ltw.txt"
  ! grep -q $'[^\r]$\|^$' "$work/ltw.txt"
  unzip -p "$package" README.txt >"$work/README.txt"
  ! grep -q $'[^\r]$\|^$' "$work/README.txt"
  tr -d '\r' <"$work/README.txt" | cmp - "$source/README.md"
}
if [ -n "$win32" ]; then
  check "cpack -G ZIP of ltw32.exe: contents" zip_package
fi

[ "$failures" -eq 0 ]
