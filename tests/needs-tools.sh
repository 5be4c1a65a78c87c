#!/usr/bin/env bash
# needs-tools.sh PROGRAM:DEBIAN_PACKAGE... -- COMMAND...
# Runs a test that needs programs not every machine has. The test is registered everywhere; where
# a program is missing it is skipped (exit 77, for ctest's SKIP_RETURN_CODE) with a reason naming
# the package, so that it is counted and CI, which installs everything, fails on it. Only this
# script's own check skips: the command's exit 77 is a failure like any other non-zero status.
set -uo pipefail
missing=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  program=${1%%:*}
  command -v "$program" >/dev/null || missing+=("$program (Debian package ${1#*:})")
  shift
done
if [ "${1:-}" != -- ] || [ $# -lt 2 ]; then
  echo "usage: needs-tools.sh PROGRAM:DEBIAN_PACKAGE... -- COMMAND..." >&2
  exit 2
fi
shift
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: needs $(printf '%s, ' "${missing[@]}" | sed 's/, $//'), not installed"
  exit 77
fi
"$@"
status=$?
if [ "$status" -eq 77 ]; then
  echo "FAIL: $1 exited 77, which is a failure here, not a skip" >&2
  exit 1
fi
exit "$status"
