#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# deb_test.sh CPACK BUILD_DIR OUTPUT_DIR
# Packs the (already built) build folder into a .deb and checks the package.
set -euo pipefail

cpack=$1
build_dir=$2
output_dir=$3

rm -rf "$output_dir"
"$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$output_dir" >/dev/null
debs=("$output_dir"/ulmetra_*.deb)
exec "$(dirname "${BASH_SOURCE[0]}")/check_deb.sh" "${debs[0]}"
