#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# ctest_tally_test.sh LIB_SH TESTS_DIR CMAKE CTEST QTEST_PROBE
# How the test command counts a real ctest run. A small project holds one test for each outcome
# ctest can print (passed, failed, killed by a signal, timed out, not run, skipped, disabled), for
# each verdict of a Qt Test as tests/qtest-skips.sh reads it (from a real Qt Test, QTEST_PROBE),
# for a test that needs a tool, and for the Wayland wrapper without its compositor. Each test must
# be counted as its row says; the count must agree with ctest's own, and a log that does not (a
# result unread or read twice, no summary, a failing exit with no failed test) must count as a
# failure; the closing line must turn skips into failures in CI.
set -euo pipefail
# shellcheck source=../../scripts/lib.sh
source "$1"
tests_dir=$2
cmake=$3
ctest=$4
qtest_probe=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH with what with-weston.sh needs to get as far as looking for weston, and no weston.
mkdir "$work/bin"
for program in bash env mktemp chmod rm sed; do
  ln -s "$(command -v "$program")" "$work/bin/$program"
done

# name | counted as | the reason given, for a skip
rows=(
  "passes|passed|"
  "fails|failed|"
  "aborts|failed|"
  "segfaults|failed|"
  "killed|failed|"
  "times_out|failed|"
  "not_run|failed|"
  "fail_regex_with_star|failed|"
  "skips|skipped|no compositor here"
  "disabled|skipped|disabled by its DISABLED property"
  "qt_pass|passed|"
  "qt_expected_failure|passed|"
  "qt_77_failures|failed|"
  "qt_skip_one|skipped|QtTestProbe::check(row 1) the probe skips this row"
  "qt_skip_and_fail|failed|"
  "qt_skip_all|skipped|QtTestProbe::initTestCase() the probe skips everything"
  "qt_abort_in_function|failed|"
  "qt_abort_after_totals|failed|"
  "qt_no_functions|failed|"
  "qt_exit_77_without_totals|failed|"
  "qt_wrapper_cannot_start|skipped|weston is not installed"
  "tool_missing|skipped|needs ulmetra-no-such-program (Debian package ulmetra-none), not installed"
  "tool_present|passed|"
  "tool_present_command_exits_77|failed|"
  "wayland_wrapper_cannot_start|skipped|weston is not installed"
)

mkdir "$work/src"
cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.21)
project(tally NONE)
enable_testing()
function(skips_at_77 name)
  add_test(NAME \${name} COMMAND \${ARGN})
  set_tests_properties(\${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
function(qt_probe name outcome)
  skips_at_77(\${name} $tests_dir/qtest-skips.sh
    env ULMETRA_PROBE=\${outcome} QTEST_DISABLE_STACK_DUMP=1 $qtest_probe)
endfunction()

add_test(NAME passes COMMAND sh -c "exit 0")
add_test(NAME fails COMMAND sh -c "exit 1")
add_test(NAME aborts COMMAND sh -c "kill -ABRT \\\$\\\$")
add_test(NAME segfaults COMMAND sh -c "kill -SEGV \\\$\\\$")
add_test(NAME killed COMMAND sh -c "kill -KILL \\\$\\\$")
add_test(NAME times_out COMMAND sleep 30)
set_tests_properties(times_out PROPERTIES TIMEOUT 1)
add_test(NAME not_run COMMAND $work/no-such-program)
add_test(NAME fail_regex_with_star COMMAND sh -c "echo 'warning: hint'")
set_tests_properties(fail_regex_with_star PROPERTIES FAIL_REGULAR_EXPRESSION "warn*ing: ")
skips_at_77(skips sh -c "echo 'SKIP: no compositor here' >&2 && exit 77")
add_test(NAME disabled COMMAND sh -c "exit 0")
set_tests_properties(disabled PROPERTIES DISABLED TRUE)

qt_probe(qt_pass pass)
qt_probe(qt_expected_failure expectedFailure)
qt_probe(qt_77_failures failures77)
qt_probe(qt_skip_one skipOne)
qt_probe(qt_skip_and_fail skipAndFail)
qt_probe(qt_skip_all skipAll)
qt_probe(qt_abort_in_function abortInFunction)
qt_probe(qt_abort_after_totals abortAfterTotals)
qt_probe(qt_no_functions noFunctions)
skips_at_77(qt_exit_77_without_totals $tests_dir/qtest-skips.sh sh -c "exit 77")
skips_at_77(qt_wrapper_cannot_start $tests_dir/qtest-skips.sh env PATH=$work/bin
  $tests_dir/ui/with-weston.sh env ULMETRA_PROBE=pass $qtest_probe)

skips_at_77(tool_missing $tests_dir/needs-tools.sh
  ulmetra-no-such-program:ulmetra-none sh:dash -- sh -c "exit 0")
skips_at_77(tool_present $tests_dir/needs-tools.sh sh:dash -- sh -c "exit 0")
skips_at_77(tool_present_command_exits_77 $tests_dir/needs-tools.sh sh:dash -- sh -c "exit 77")

skips_at_77(wayland_wrapper_cannot_start env PATH=$work/bin $tests_dir/ui/with-weston.sh true)
CMAKE
"$cmake" -S "$work/src" -B "$work/build" >/dev/null

failures=0
expect() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: got '$2', expected '$3'" >&2
    failures=$((failures + 1))
  fi
}

# run_ctest LOG [ctest options...]: runs the small project's tests; sets ctest_status.
run_ctest() {
  local log=$1
  shift
  ctest_status=0
  "$ctest" --test-dir "$work/build" "$@" >"$log" 2>&1 || ctest_status=$?
}

# tally LOG STATUS: a fresh count of one run.
tally() {
  tally_start
  ctest_tally "$work/$1" "$work/build" "$2"
}

# verdict_of NAME: how the count took the test; the reason of a skip follows after a colon.
verdict_of() {
  local entry
  for entry in "${failed_tests[@]}"; do
    [[ $entry != "$1 ("* ]] || { echo failed; return; }
  done
  for entry in "${skipped_tests[@]}"; do
    [[ $entry != "$1 ("* ]] || { echo "skipped: ${entry#*): }"; return; }
  done
  echo passed
}

# fault_of: what the count said of itself, empty when it agreed with ctest's.
fault_of() {
  local entry
  for entry in "${failed_tests[@]}"; do
    [[ $entry != "the count of "* ]] || echo "${entry#*: }"
  done
}

# --- every outcome, counted as its row says
run_ctest "$work/all.log"
all_status=$ctest_status
tally all.log "$all_status"
passed=0
failed=0
skipped=0
for row in "${rows[@]}"; do
  IFS='|' read -r name verdict reason <<<"$row"
  expect "$name" "$(verdict_of "$name")" "$verdict${reason:+: $reason}"
  case $verdict in
    passed) passed=$((passed + 1)) ;;
    failed) failed=$((failed + 1)) ;;
    skipped) skipped=$((skipped + 1)) ;;
  esac
done
# Nothing counted twice or left out, and the count agrees with ctest's.
expect "passed" "$tests_passed" "$passed"
expect "failed" "$tests_failed" "$failed"
expect "skipped" "$tests_skipped" "$skipped"
expect "fault" "$(fault_of)" ""
expect "ctest's exit status" "$all_status" 8
if [ "$failures" -ne 0 ]; then
  sed 's/^/  ctest: /' "$work/all.log" >&2
  sed 's/^/  LastTest.log: /' "$work/build/Testing/Temporary/LastTest.log" >&2
  exit 1
fi
echo "ok: each of ${#rows[@]} outcomes is counted as its row says:" \
  "$passed passed, $failed failed, $skipped skipped"

# --- a count that disagrees with ctest's is a failure of its own
run_ctest "$work/passes.log" -R '^passes$'
grep -vE 'Test +#[0-9]+: aborts ' "$work/all.log" >"$work/unread.log"
sed -E '/Test +#[0-9]+: passes /p' "$work/all.log" >"$work/read-twice.log"
grep -vE 'tests passed, [0-9]+ tests? failed out of' "$work/all.log" >"$work/no-summary.log"
: >"$work/empty.log"
ran="ctest ran $((${#rows[@]} - 1)) tests and $failed failed (1 more disabled), but the count read"
unread="$((${#rows[@]} - 1)) results: $passed passed, $((failed - 1)) failed, $skipped skipped"
read_twice="$((${#rows[@]} + 1)) results: $((passed + 1)) passed, $failed failed, $skipped skipped"
# log | ctest's exit status | failures counted | the fault named, empty for none
fault_rows=(
  "all.log|$all_status|$failed|"
  "passes.log|0|0|"
  "unread.log|$all_status|$failed|$ran $unread"
  "read-twice.log|$all_status|$((failed + 1))|$ran $read_twice"
  "no-summary.log|$all_status|$((failed + 1))|ctest printed no summary (exit status $all_status)"
  "empty.log|0|1|ctest printed no summary (exit status 0)"
  "passes.log|8|1|ctest exited 8, but no test failed"
)
for row in "${fault_rows[@]}"; do
  IFS='|' read -r log status counted fault <<<"$row"
  tally "$log" "$status"
  expect "fault of $log with exit status $status" "$(fault_of)" "$fault"
  expect "failures of $log with exit status $status" "$tests_failed" "$counted"
done
[ "$failures" -eq 0 ] || exit 1
echo "ok: ${#fault_rows[@]} logs, each count that disagrees with ctest's failing"

# --- the closing line, where skips are failures in CI
run_ctest "$work/pass-and-skip.log" -R '^(passes|skips)$'
# log | ctest's exit status | CI | closing line | tally_close's status
close_rows=(
  "passes.log|0||scripts/test: 1 passed, 0 failed, 0 skipped|0"
  "pass-and-skip.log|0||scripts/test: 1 passed, 0 failed, 1 skipped|0"
  "pass-and-skip.log|0|true|scripts/test: 1 passed, 1 failed, 0 skipped|1"
  "passes.log|8||scripts/test: 1 passed, 1 failed, 0 skipped|1"
  "all.log|$all_status||scripts/test: $passed passed, $failed failed, $skipped skipped|1"
)
for row in "${close_rows[@]}"; do
  IFS='|' read -r log status ci line expected_status <<<"$row"
  tally "$log" "$status"
  closing_status=0
  closing=$(CI=$ci tally_close) || closing_status=$?
  expect "closing line of $log with CI='$ci'" "$(tail -n 1 <<<"$closing")" "$line"
  expect "status of $log with CI='$ci'" "$closing_status" "$expected_status"
done
[ "$failures" -eq 0 ] || exit 1
echo "ok: ${#close_rows[@]} closing lines, skips failing in CI"
