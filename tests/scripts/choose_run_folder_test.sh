#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# choose_run_folder_test.sh LIB_SH
# The folder scripts/run starts ulmetra in, which decides the timeup.wav it plays: the caller's
# when it holds one, the chime's otherwise; and the line that says which.
set -euo pipefail
# shellcheck source=../../scripts/lib.sh
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chime_dir=$work/build/share/ulmetra
mkdir -p "$chime_dir"
touch "$chime_dir/timeup.wav"

failures=0
# check CASE CALLER_DIR EXPECTED_FOLDER EXPECTED_WORD_IN_LINE
check() {
  local case=$1 caller_dir=$2 expected=$3 word=$4
  run_folder=''
  run_sound=''
  choose_run_folder "$caller_dir" "$chime_dir"
  if [ "$run_folder" != "$expected" ]; then
    echo "FAIL: $case: starts in '$run_folder', expected '$expected'" >&2
    failures=$((failures + 1))
  elif [[ "$run_sound" != *"$word"* || "$run_sound" == *$'\n'* ]]; then
    echo "FAIL: $case: says '$run_sound', expected one line with '$word'" >&2
    failures=$((failures + 1))
  else
    echo "ok: $case: $run_sound"
  fi
}

mkdir "$work/empty"
check "folder without timeup.wav" "$work/empty" "$chime_dir" "chime, $chime_dir/timeup.wav"

mkdir "$work/own"
touch "$work/own/timeup.wav"
check "folder with timeup.wav" "$work/own" "$work/own" "$work/own/timeup.wav"

mkdir "$work/with space"
touch "$work/with space/timeup.wav"
check "name with a space" "$work/with space" "$work/with space" "$work/with space/timeup.wav"

# The program's lookup is case-sensitive, so another spelling is not the user's sound.
mkdir "$work/other-case"
touch "$work/other-case/TimeUp.wav" "$work/other-case/timeup.wav.bak"
check "only other spellings" "$work/other-case" "$chime_dir" "chime, $chime_dir/timeup.wav"

# A link that leads nowhere is still the user's choice: the program then reports it.
mkdir "$work/dangling"
ln -s "$work/nowhere.wav" "$work/dangling/timeup.wav"
check "dangling link" "$work/dangling" "$work/dangling" "$work/dangling/timeup.wav"

[ "$failures" -eq 0 ] || exit 1
