#!/usr/bin/env bash
# Runs a command under a private Xvfb display managed by openbox, a window manager that decorates
# windows the way desktops do. Both are started here and stopped afterwards, also on failure.
set -euo pipefail
display_file=$(mktemp)
openbox_log=$(mktemp)
xvfb_pid=
openbox_pid=
cleanup() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file" "$openbox_log"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb did not report a display" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
# Wait until the server answers (-noreset: these probes must not make it start over).
for _ in $(seq 200); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.05
done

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

QT_QPA_PLATFORM=xcb "$@"
