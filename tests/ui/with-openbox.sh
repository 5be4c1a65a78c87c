#!/usr/bin/env bash
# Runs a command under a private Xvfb display managed by openbox, a window manager that decorates
# windows the way desktops do. Both are started here and stopped afterwards, also on failure.
set -euo pipefail
if [ -z "${ULMETRA_OPENBOX_IN_XVFB:-}" ]; then
  ULMETRA_OPENBOX_IN_XVFB=1 exec "$(dirname "${BASH_SOURCE[0]}")/with-xvfb.sh" "$0" "$@"
fi
unset ULMETRA_OPENBOX_IN_XVFB

openbox_log=$(mktemp)
openbox_pid=
cleanup() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null || true
  rm -f "$openbox_log"
}
trap cleanup EXIT

openbox --sm-disable >"$openbox_log" 2>&1 &
openbox_pid=$!
# openbox has taken the screen once it names its check window on the root.
for _ in $(seq 400); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$openbox_pid" 2>/dev/null || { echo "openbox did not start:" >&2; cat "$openbox_log" >&2; exit 1; }
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' \
  || { echo "openbox did not take the screen" >&2; exit 1; }

"$@"
