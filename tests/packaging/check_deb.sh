#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# check_deb.sh DEB
# Unpacks a built ulmetra package into a scratch root, checks the layout there, and checks that
# Depends carries both the hand-written font and what dpkg-shlibdeps found in the program and in
# the sound module. Prints the Depends line.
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
