#!/usr/bin/env bash
# qtest-skips.sh COMMAND...
# Runs a Qt Test (through its wrapper, if any) and turns a run that passed but skipped any test
# function into exit 77, which ctest reports as a skipped test: Qt Test itself exits 0 when a
# function calls QSKIP, and ctest would count the suite as passed. A failure stays a failure.
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^SKIP   : ' "$output"; then
  exit 77
fi
exit "$status"
