#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# check_layout.sh PREFIX VERSION [INSTALLED_FOR]
# Checks that an installed tree (PREFIX is its "usr" folder) has every file where the desktop looks
# for it, under the one application id, and nothing meant only for building. INSTALLED_FOR is the
# prefix the files were installed for, which the menu entry names (default PREFIX; /usr for a
# tree unpacked or staged elsewhere).
set -euo pipefail

prefix=$1
version=$2
installed_for=${3:-$1}
id=io.github.ulmetra.Ulmetra
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expect_file() {
  [ -f "$prefix/$1" ] || fail "missing $1"
}

# The width and height of a PNG are the big-endian words at bytes 16 and 20 (the IHDR chunk).
png_size() {
  local b
  read -r -a b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

[ -x "$prefix/bin/ulmetra" ] || fail "bin/ulmetra is missing or not executable"
# The program loads its sound module from the library folder (lib/ or lib/<multiarch>/); the
# package must carry it, or time-up reports a missing module.
[ -n "$(find "$prefix"/lib* -path '*/ulmetra/ulmetra-sound.so' -type f 2>/dev/null)" ] \
  || fail "missing lib/.../ulmetra/ulmetra-sound.so"
# The module decodes the sound with the program beside it.
[ -n "$(find "$prefix"/lib* -path '*/ulmetra/ulmetra-sound-decoder' -type f -perm -u+x 2>/dev/null)" ] \
  || fail "missing lib/.../ulmetra/ulmetra-sound-decoder, or not executable"

desktop=share/applications/$id.desktop
expect_file "$desktop"
if [ -f "$prefix/$desktop" ]; then
  grep -qx "Exec=ulmetra" "$prefix/$desktop" || fail "$desktop does not start bin/ulmetra"
  grep -qx "Icon=$id" "$prefix/$desktop" || fail "$desktop does not name the icon $id"
  # The program looks for timeup.wav in its working directory, which Path= sets for a menu start.
  grep -qxF "Path=$installed_for/share/ulmetra" "$prefix/$desktop" \
    || fail "$desktop does not start ulmetra in $installed_for/share/ulmetra: $(grep '^Path' "$prefix/$desktop")"
  if command -v desktop-file-validate >/dev/null; then
    problems=$(desktop-file-validate "$prefix/$desktop" 2>&1) || true
    [ -z "$problems" ] || fail "$desktop: $problems"
  fi
fi
chime=share/ulmetra/timeup.wav
if [ -f "$prefix/$chime" ]; then
  [ "$(head -c 4 "$prefix/$chime")$(head -c 12 "$prefix/$chime" | tail -c 4)" = RIFFWAVE ] \
    || fail "$chime is not a WAV file"
else
  fail "missing $chime"
fi

metainfo=share/metainfo/$id.metainfo.xml
expect_file "$metainfo"
if [ -f "$prefix/$metainfo" ]; then
  grep -q "<id>$id</id>" "$prefix/$metainfo" || fail "$metainfo has another <id>"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/$metainfo" \
    || fail "$metainfo does not launch $id.desktop"
  # Software centres show the first release as the installed version.
  first_release=$(grep -o -m1 '<release version="[^"]*"' "$prefix/$metainfo" | cut -d'"' -f2)
  [ "$first_release" = "$version" ] \
    || fail "$metainfo names release '$first_release' first, the build is $version"
fi

expect_file "share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 32 48 64 128 256; do
  png=share/icons/hicolor/${size}x$size/apps/$id.png
  if [ -f "$prefix/$png" ]; then
    actual=$(png_size "$prefix/$png")
    [ "$actual" = "${size}x$size" ] || fail "$png is $actual pixels"
  else
    fail "missing $png"
  fi
done

expect_file share/doc/ulmetra/copyright
expect_file share/doc/ulmetra/changelog.gz
# `man ulmetra` finds the page here for /usr and /usr/local alike.
expect_file share/man/man1/ulmetra.1.gz

# Headers, static libraries and CMake packages of the build's own libraries have no use on a desktop.
strays=$(find "$prefix" \( -name '*.h' -o -name '*.a' -o -name '*.cmake' -o -name '*.pc' \) -print)
[ -z "$strays" ] || fail "build-only files installed: $strays"

if [ "$failures" -ne 0 ]; then
  echo "$failures problem(s) in the tree under $prefix" >&2
  exit 1
fi
echo "Install layout under $prefix is complete."
