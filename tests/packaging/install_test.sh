#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# install_test.sh CMAKE BUILD_DIR SCRATCH_ROOT VERSION
# Installs the build with prefix /usr into an emptied scratch root, as unpacking the .deb would
# place it, and checks the layout there; then installs it straight into a prefix of its own, which
# the menu entry must name instead.
set -euo pipefail

cmake=$1
build_dir=$2
scratch_root=$3
version=$4
here=$(dirname "${BASH_SOURCE[0]}")

rm -rf "$scratch_root"
DESTDIR=$scratch_root/staged "$cmake" --install "$build_dir" --prefix /usr >/dev/null
"$here/check_layout.sh" "$scratch_root/staged/usr" "$version" /usr

"$cmake" --install "$build_dir" --prefix "$scratch_root/prefix" >/dev/null
"$here/check_layout.sh" "$scratch_root/prefix" "$version"
