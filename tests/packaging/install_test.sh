#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# install_test.sh CMAKE BUILD_DIR SCRATCH_ROOT VERSION
# Installs the build with prefix /usr into an emptied scratch root, as unpacking the .deb would
# place it, and checks the layout there.
set -euo pipefail

cmake=$1
build_dir=$2
scratch_root=$3
version=$4

rm -rf "$scratch_root"
DESTDIR=$scratch_root "$cmake" --install "$build_dir" --prefix /usr >/dev/null
exec "$(dirname "${BASH_SOURCE[0]}")/check_layout.sh" "$scratch_root/usr" "$version"
