#!/bin/sh
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# The sound module after `cmake --install`: an installed program loads the installed module and
# decodes with the installed decoder, and without the module it loads neither the build tree's
# module nor one in the current directory.
# Usage: installed_module_test.sh BUILD_DIR MODULEPROBE BUILD_TREE_MODULE SOUND_FILE
set -eu
build=$1
probe=$2
build_module=$3
sound=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir -p "$prefix/bin" "$work/cwd"
cp "$probe" "$prefix/bin/moduleprobe"
installed=$(find "$prefix" -name ulmetra-sound.so)
if [ -z "$installed" ]; then
  echo "FAIL: cmake --install put no ulmetra-sound.so under $prefix"
  exit 1
fi

# No sound server and no timeup.wav are needed: the module loads before the file is opened.
export PULSE_SERVER="unix:$work/no-server.sock"
cd "$work/cwd"

out=$("$prefix/bin/moduleprobe")
echo "$out"
if ! echo "$out" | grep -qxF "module: $installed"; then
  echo "FAIL: the installed program did not load $installed"
  exit 1
fi

# With a sound file and still no server, the installed decoder reads the file and only the output
# device is missing.
cp "$sound" timeup.wav
out=$("$prefix/bin/moduleprobe")
echo "$out"
if ! echo "$out" | grep -q '^late error: .*音声の出力装置が見つかりません'; then
  echo "FAIL: the installed program did not decode the sound with its installed decoder"
  exit 1
fi
rm timeup.wav

rm "$installed"
cp "$build_module" "$work/cwd/ulmetra-sound.so"
out=$("$prefix/bin/moduleprobe")
echo "$out"
if echo "$out" | grep -q '^module:'; then
  echo "FAIL: without its installed module, the program loaded one from elsewhere"
  exit 1
fi
if ! echo "$out" | grep -q '効果音を鳴らす部品を読み込めません'; then
  echo "FAIL: the missing module was not reported"
  exit 1
fi
echo "PASS"
