#!/usr/bin/env bash
# qtest-skips.sh COMMAND...
# Runs a Qt Test (through its wrapper, if any) and gives ctest the verdict of the test's own
# closing "Totals:" line, never its exit status alone: Qt Test exits with the number of failed
# functions, so 77 failures would read as a skip, and it exits 0 when a function called QSKIP.
#
#   exit 0   the test finished, failed nothing, skipped nothing and ran a test function
#   exit 77  the test finished, failed nothing and skipped something; or the wrapper could not
#            start the server or compositor the test needs (it exits 77 and says why in the file
#            named by ULMETRA_SKIP_REASON_FILE, before the test starts)
#   exit 1   anything else: a failure, a blacklisted result, no Totals line (a crash, a hang
#            ended by the watchdog), a non-zero exit after Totals (a leak found at exit), or a run
#            of no test function at all
set -uo pipefail
output=$(mktemp)
skip_reason=$(mktemp)
trap 'rm -f "$output" "$skip_reason"' EXIT
ULMETRA_SKIP_REASON_FILE=$skip_reason "$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}

fail() {
  local ending="exit status $status"
  [ "$status" -le 128 ] || ending+=" (killed by SIG$(kill -l $((status - 128)) 2>/dev/null))"
  echo "FAIL: $1; $ending" >&2
  exit 1
}

started='^\*+ Start testing of '
if [ "$status" -eq 77 ] && [ -s "$skip_reason" ] && ! grep -qE "$started" "$output"; then
  exit 77
fi

# The Totals line of the test named in the first "Start testing of" line, from the "Finished
# testing of" line with the same name: a child process that is a Qt Test too cannot stand in.
totals=$(awk '
  /^\*+ Start testing of / && test_name == "" {
    test_name = $0; sub(/^\*+ Start testing of /, "", test_name); sub(/ \*+$/, "", test_name)
  }
  /^Totals: / { last_totals = $0 }
  /^\*+ Finished testing of / {
    finished = $0; sub(/^\*+ Finished testing of /, "", finished); sub(/ \*+$/, "", finished)
    if (finished == test_name) verdict = last_totals
  }
  END { print verdict }' "$output")
counts='^Totals: ([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped, ([0-9]+) blacklisted'
[[ $totals =~ $counts ]] || fail "the test did not finish: no Totals line"
failed=${BASH_REMATCH[2]}
skipped=${BASH_REMATCH[3]}
blacklisted=${BASH_REMATCH[4]}

[ "$failed" -eq 0 ] || fail "$totals"
# The project blacklists nothing, so a blacklisted result is a failure hidden by a stray BLACKLIST.
[ "$blacklisted" -eq 0 ] || fail "$totals: a blacklisted result"
[ "$status" -eq 0 ] || fail "$totals, but the process failed after it"
[ "$skipped" -eq 0 ] || exit 77
# Qt Test runs initTestCase and cleanupTestCase even in a class without test functions.
awk '/^(PASS|XFAIL) +: / && !/::(initTestCase|cleanupTestCase)\(\)/ { ran = 1 } END { exit !ran }' \
  "$output" || fail "$totals: no test function ran"
exit 0
