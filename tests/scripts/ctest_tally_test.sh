#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# ctest_tally_test.sh LIB_SH QTEST_SKIPS CMAKE CTEST
# How the test command counts a real ctest run: a small project with a test that passes, one that
# fails, one whose wrapper cannot start (exit 77), one Qt Test that skipped a function, one that
# skipped a function and failed another, and one that skipped all and crashed at exit. Skips are
# counted apart, with their reasons; no failure is ever counted as a skip.
set -euo pipefail
# shellcheck source=../../scripts/lib.sh
source "$1"
qtest_skips=$2
cmake=$3
ctest=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.21)
project(tally NONE)
enable_testing()
function(qt_like name)
  add_test(NAME \${name} COMMAND $qtest_skips sh -c "\${ARGN}")
  set_tests_properties(\${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
add_test(NAME passes COMMAND sh -c "exit 0")
add_test(NAME fails COMMAND sh -c "exit 1")
add_test(NAME no_compositor COMMAND sh -c "echo 'SKIP: weston is not installed' >&2; exit 77")
set_tests_properties(no_compositor PROPERTIES SKIP_RETURN_CODE 77)
qt_like(qt_all_pass "echo 'PASS   : T::a()'; exit 0")
qt_like(qt_one_skipped "echo 'PASS   : T::a()'; echo 'SKIP   : T::b() needs xdotool'; exit 0")
qt_like(qt_skip_and_fail "echo 'SKIP   : T::b() needs xdotool'; echo 'FAIL!  : T::c()'; exit 1")
qt_like(qt_skip_then_crash "echo 'SKIP   : T::initTestCase() needs a real X server'; kill -SEGV \\\$\\\$")
CMAKE
"$cmake" -S "$work/src" -B "$work/build" >/dev/null
"$ctest" --test-dir "$work/build" >"$work/console.log" 2>&1 || true

tests_passed=0
tests_failed=0
tests_skipped=0
skipped_tests=()
ctest_tally "$work/console.log" "$work/build"

failures=0
expect() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: got '$2', expected '$3'" >&2
    failures=$((failures + 1))
  fi
}
expect passed "$tests_passed" 2
expect failed "$tests_failed" 3
expect skipped "$tests_skipped" 2
expect "skip reasons" "$(printf '%s\n' "${skipped_tests[@]}" | sort)" \
  "$(printf '%s\n' 'no_compositor: weston is not installed' 'qt_one_skipped: T::b() needs xdotool')"
if [ "$failures" -ne 0 ]; then
  sed 's/^/  ctest: /' "$work/console.log" >&2
  exit 1
fi
echo "PASS: ctest_tally counts 2 passed, 3 failed, 2 skipped with their reasons"
