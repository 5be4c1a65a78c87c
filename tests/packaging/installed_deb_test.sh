#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# installed_deb_test.sh DEB_DIR COMMAND...
# The package in DEB_DIR installed as a user installs it, then COMMAND (the desktop-start test
# under its window manager) run against the installed program through ULMETRA_INSTALLED_PREFIX.
#
# In CI (CI set: a fresh Debian root of its own, as root) the package really is installed with
# `apt install ./ulmetra_….deb`, tested in /usr, and removed again with `apt remove`. Anywhere
# else the system stays as it is: apt only simulates the install, which checks that the package's
# dependencies can be met from the configured archives, and the program starts from the package
# unpacked into a scratch prefix, its menu entry's Path= moved along with it.
set -euo pipefail

deb_dir=$1
shift
debs=("$deb_dir"/ulmetra_*.deb)
deb=$(realpath "${debs[0]}")
[ -f "$deb" ] || { echo "FAIL: no package in $deb_dir" >&2; exit 1; }
entry=usr/share/applications/io.github.ulmetra.Ulmetra.desktop

if [ -n "${CI:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "FAIL: installing the package in CI needs root" >&2; exit 1; }
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q "$deb"
  removed=
  remove_package() {
    [ -n "$removed" ] && return
    removed=1
    apt-get remove -y -q ulmetra
  }
  trap remove_package EXIT
  [ "$(dpkg-query -W -f='${Version}' ulmetra)" = "$(dpkg-deb -f "$deb" Version)" ] \
    || { echo "FAIL: apt did not install $deb" >&2; exit 1; }
  status=0
  # `man ulmetra` opens the installed page.
  page=$(man -w ulmetra) && [ "$page" = /usr/share/man/man1/ulmetra.1.gz ] \
    || { echo "FAIL: man ulmetra finds '${page:-nothing}'" >&2; status=1; }
  ULMETRA_INSTALLED_PREFIX=/usr "$@" || status=$?
  remove_package
  for file in /usr/bin/ulmetra "/$entry"; do
    [ ! -e "$file" ] || { echo "FAIL: $file is left after apt remove" >&2; status=1; }
  done
  exit "$status"
fi

# apt-get exits non-zero when a dependency cannot be met; its plan is shown.
if ! plan=$(apt-get install --simulate "$deb" 2>&1); then
  echo "$plan" >&2
  echo "FAIL: apt cannot install $deb" >&2
  exit 1
fi
grep -E '^(Inst|Conf) |newest version' <<<"$plan" || true

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
# The entry starts the program in the chime's folder under /usr; here that folder is in scratch.
sed -i "s|^Path=/usr/|Path=$scratch/usr/|" "$scratch/$entry"
grep -qxF "Path=$scratch/usr/share/ulmetra" "$scratch/$entry" \
  || { echo "FAIL: unexpected Path= in the package's menu entry" >&2; exit 1; }
ULMETRA_INSTALLED_PREFIX=$scratch/usr "$@"
