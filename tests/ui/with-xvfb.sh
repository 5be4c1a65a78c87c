#!/usr/bin/env bash
# Runs a command under a private Xvfb display, started here and stopped afterwards. Xvfb picks a
# free display number itself (-displayfd), so parallel runs never share or steal a server.
# ULMETRA_XVFB_SCREEN sets the screen as WIDTHxHEIGHTxDEPTH (default 1280x1024x24).
set -euo pipefail
screen=${ULMETRA_XVFB_SCREEN:-1280x1024x24}
display_file=$(mktemp)
trap 'rm -f "$display_file"' EXIT
# -noreset: without it the server starts over whenever its last client leaves, which a probe
# below or a window manager starting up can hit.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 200); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb did not report a display" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
for _ in $(seq 200); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.05
done
QT_QPA_PLATFORM=xcb "$@"
