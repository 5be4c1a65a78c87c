#!/usr/bin/env bash
# SPDX-FileCopyrightText: ulmetra contributors
# SPDX-License-Identifier: MIT
#
# validate_metainfo.sh APPSTREAMCLI METAINFO
# Validates the AppStream metadata offline and fails on every remark above the pedantic level
# (whose one remark is the capital letter in the id, which the desktop file name shares), save
# these, each for a fact the file cannot give:
# - url-homepage-missing (AppStream 1.0): the project has no homepage, and a made-up one would be
#   worse than none;
# - unknown-tag developer (AppStream before 1.0, e.g. Debian 12's 0.16): the file names its
#   developer as AppStream 1.0 asks, in a tag that older validators do not know yet.
set -euo pipefail

appstreamcli=$1
metainfo=$2

set +e
report=$("$appstreamcli" validate --no-net --pedantic "$metainfo" 2>&1)
status=$?
set -e
echo "$report"

# Remark lines read "E: id:line: tag details"; P is the pedantic level.
remarks=$(grep -E '^[EWI]: ' <<<"$report" || true)
allowed='^W: [^ ]+: url-homepage-missing$|^I: [^ ]+:[0-9]+: unknown-tag developer$'
unexpected=$(grep -v -E "$allowed" <<<"$remarks" || true)
if [ -n "$unexpected" ]; then
  echo "FAIL: remarks besides the missing homepage:" >&2
  echo "$unexpected" >&2
  exit 1
fi
# AppStream 1.0 fails the validation on any warning, the missing homepage's too; a failure with
# no remark at all (an unreadable file) is a fault.
if [ "$status" -ne 0 ] && ! grep -q -E "$allowed" <<<"$remarks"; then
  echo "FAIL: appstreamcli validate exited $status" >&2
  exit 1
fi
