#!/usr/bin/env bash
# Run inside with-weston.sh: starts the program as a Wayland desktop would, with no platform
# chosen, and expects its window on the XWayland display, where the floating bar keeps its
# stay-on-top, placement and drag. Usage: wayland_session_test.sh ULMETRA_EXECUTABLE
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
