#!/usr/bin/env bash
# Runs a command in a private Wayland session: a headless weston with XWayland, started here and
# stopped afterwards, also on failure. The command sees what a Wayland desktop sets
# (WAYLAND_DISPLAY, DISPLAY of XWayland, XDG_SESSION_TYPE=wayland) and no QT_QPA_PLATFORM; give
# one with env if the test needs it. Exits 77 (a skipped test for ctest) only when weston cannot
# run, and then also writes why into the file ULMETRA_SKIP_REASON_FILE names, if set
# (tests/qtest-skips.sh reads it); the command's own exit 77 is a failure.
set -euo pipefail
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
weston_pid=
cleanup() {
  # Stopping weston also stops XWayland and every client left in the session.
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
  rm -rf "$runtime_dir"
}
trap cleanup EXIT

skip() {
  echo "SKIP: $1" >&2
  [ -z "${ULMETRA_SKIP_REASON_FILE:-}" ] || echo "$1" >"$ULMETRA_SKIP_REASON_FILE"
  [ -f "$runtime_dir/weston.log" ] && sed 's/^/  weston: /' "$runtime_dir/weston.log" >&2
  exit 77
}

command -v weston >/dev/null || skip "weston is not installed"
# weston binds Xwayland's socket in /tmp/.X11-unix and does not create the folder.
source "$(dirname "${BASH_SOURCE[0]}")/x11-socket-folder.sh"
folder_fault=$(ensure_x11_socket_folder) || skip "$folder_fault"
socket="ulmetra-test-$$"
log="$runtime_dir/weston.log"
XDG_RUNTIME_DIR="$runtime_dir" weston --no-config --backend=headless-backend.so --xwayland \
  --socket="$socket" --idle-time=0 --log="$log" >/dev/null 2>&1 &
weston_pid=$!

# Ready once the Wayland socket exists and XWayland's display is announced.
x_display=
for _ in $(seq 400); do
  kill -0 "$weston_pid" 2>/dev/null || skip "weston exited while starting"
  if [ -S "$runtime_dir/$socket" ] && [ -f "$log" ]; then
    x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | head -n 1)
    [ -n "$x_display" ] && break
  fi
  sleep 0.05
done
[ -n "$x_display" ] || skip "weston did not offer a Wayland socket and an XWayland display"

# A sanitized test records every allocation's full stack here: LeakSanitizer's suppression of
# Mesa's unloaded driver (tests/lsan.supp) needs it to reach libEGL_mesa.
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
status=0
env -u QT_QPA_PLATFORM -u ULMETRA_SKIP_REASON_FILE XDG_RUNTIME_DIR="$runtime_dir" \
  WAYLAND_DISPLAY="$socket" DISPLAY="$x_display" XDG_SESSION_TYPE=wayland "$@" || status=$?
if [ "$status" -eq 77 ]; then
  echo "FAIL: $1 exited 77, which is a failure here, not a skip" >&2
  exit 1
fi
exit "$status"
