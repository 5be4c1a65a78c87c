#!/usr/bin/env bash
# Run inside with-weston.sh: starts the program as a Wayland desktop would, with no platform
# chosen, and checks that it chose XWayland: its main window is mapped on the XWayland display
# and is the program's (_NET_WM_PID). Usage: wayland_session_test.sh ULMETRA_EXECUTABLE
#
# It does not lift the floating bar. There the bar is an X11 window like any other, whose
# stay-on-top, placement and drag floatingbar_wm_test checks under openbox; in a Wayland session
# they are the work of the desktop's X window manager (mutter, KWin), not of headless weston's.
# Nor could it: a click synthesised with xdotool (XTest) makes headless weston's XWayland abort
# (weston 10 and Xwayland of Debian 12).
set -euo pipefail
program=$(realpath "$1")
[ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] \
  || { echo "needs a Wayland session with XWayland and no QT_QPA_PLATFORM" >&2; exit 1; }

work_dir=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null || true
  rm -rf "$work_dir"
}
trap cleanup EXIT

(cd "$work_dir" && exec "$program") >"$work_dir/output.log" 2>&1 &
program_pid=$!

window=
for _ in $(seq 600); do
  kill -0 "$program_pid" 2>/dev/null || { echo "ulmetra exited:" >&2; cat "$work_dir/output.log" >&2; exit 1; }
  window=$(xdotool search --name 'ウルメトラ' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "no ulmetra window on the X display $DISPLAY" >&2; cat "$work_dir/output.log" >&2; exit 1; }

# The window is really shown there, and it is ulmetra's.
for _ in $(seq 200); do
  xwininfo -id "$window" | grep -q 'Map State: IsViewable' && break
  sleep 0.05
done
xwininfo -id "$window" | grep -q 'Map State: IsViewable' || { echo "the window is not mapped" >&2; exit 1; }
xprop -id "$window" _NET_WM_PID | grep -q "= $program_pid\$" \
  || { echo "the window found is not the program's" >&2; exit 1; }
echo "ulmetra runs on XWayland ($DISPLAY): window $window"
