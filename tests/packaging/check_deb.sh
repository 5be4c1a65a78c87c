#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# check_deb.sh DEB
# Unpacks a built ulmetra package into a scratch root, checks the layout there, and checks that
# Depends carries both the hand-written font and what dpkg-shlibdeps found in the program and in
# the sound module. Then Debian's checker, lintian, must find no error and no warning (its notes
# are printed, and allowed), and the manual page must render without a warning. Prints the
# Depends line.
set -euo pipefail

deb=$1
here=$(dirname "${BASH_SOURCE[0]}")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
"$here/check_layout.sh" "$scratch/usr" "$(dpkg-deb -f "$deb" Version)" /usr

depends=$(dpkg-deb -f "$deb" Depends)
missing=()
# libqt6widgets6 comes from the program's links, libsndfile1 only from the module's.
for package in fonts-ipafont-gothic libqt6widgets6 libsndfile1; do
  [[ ", $depends," =~ ", $package"[\ ,] ]] || missing+=("$package")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "FAIL: Depends lacks ${missing[*]}: $depends" >&2
  exit 1
fi
echo "Depends: $depends"

# The page as `man ulmetra` formats it, with groff's warnings on (lintian runs the same check).
man_page=$scratch/usr/share/man/man1/ulmetra.1.gz
[ -f "$man_page" ] || { echo "FAIL: no manual page usr/share/man/man1/ulmetra.1.gz" >&2; exit 1; }
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$man_page" 2>&1 >/dev/null)
if [ -n "$man_warnings" ]; then
  echo "FAIL: the manual page renders with warnings:" >&2
  echo "$man_warnings" >&2
  exit 1
fi

command -v lintian >/dev/null || { echo "FAIL: lintian is not installed" >&2; exit 1; }
# Tags at error or warning level fail; the informational ones (I:) are shown, pedantic ones not.
findings=$(lintian --fail-on error,warning --display-info --output-width 100 "$deb") \
  || lintian_status=$?
[ -z "$findings" ] || echo "$findings"
if [ "${lintian_status:-0}" -ne 0 ]; then
  echo "FAIL: lintian found errors or warnings in $deb (exit status $lintian_status)" >&2
  exit 1
fi
echo "lintian: no errors or warnings."
