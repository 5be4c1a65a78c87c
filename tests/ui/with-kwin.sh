#!/usr/bin/env bash
# Runs a command in a private KDE Plasma session's compositor: KWin 6, on its virtual backend with
# one 2560 x 1600 output and Xwayland, on a private session bus (with-session-bus.sh), its settings
# in a private HOME. Started here and stopped afterwards, also on failure. The command sees what
# Plasma sets (WAYLAND_DISPLAY, DISPLAY of Xwayland, XDG_SESSION_TYPE=wayland) and no
# QT_QPA_PLATFORM.
#
#   ULMETRA_KWIN_SCALE               the output's scale, e.g. 2, set with kscreen-doctor as
#                                    Plasma's display settings do; 1 by default
#   ULMETRA_KWIN_X_CLIENTS_SCALE     how legacy X applications are scaled (kdeglobals, [KScreen]
#                                    XwaylandClientsScale): "true", Plasma's default, "apply
#                                    scaling themselves"; "false", "scaled by the system"
#
# X clients get the Xft.dpi that Plasma's session gives them (kcminit kcm_fonts after each change
# of the outputs): 96 times the largest output scale where they scale themselves, 96 otherwise.
# Exits 77 (a skipped test for ctest) only when KWin cannot run, and then also writes why into the
# file ULMETRA_SKIP_REASON_FILE names, if set; the command's own exit 77 is a failure.
set -euo pipefail
if [ -z "${ULMETRA_KWIN_ON_BUS:-}" ]; then
  ULMETRA_KWIN_ON_BUS=1 exec "$(dirname "${BASH_SOURCE[0]}")/with-session-bus.sh" "$0" "$@"
fi
unset ULMETRA_KWIN_ON_BUS

session_dir=$(mktemp -d)
chmod 700 "$session_dir"
mkdir -p "$session_dir/runtime" "$session_dir/home/.config"
chmod 700 "$session_dir/runtime"
kwin_pid=
cleanup() {
  # Stopping KWin also stops Xwayland and every client left in the session.
  [ -n "$kwin_pid" ] && kill "$kwin_pid" 2>/dev/null && wait "$kwin_pid" 2>/dev/null || true
  rm -rf "$session_dir"
}
trap cleanup EXIT

log=$session_dir/kwin.log
skip() {
  echo "SKIP: $1" >&2
  [ -z "${ULMETRA_SKIP_REASON_FILE:-}" ] || echo "$1" >"$ULMETRA_SKIP_REASON_FILE"
  [ -f "$log" ] && sed 's/^/  kwin: /' "$log" >&2
  exit 77
}
fail() {
  echo "FAIL: $1" >&2
  [ -f "$log" ] && sed 's/^/  kwin: /' "$log" >&2
  exit 1
}

command -v kwin_wayland >/dev/null || skip "kwin_wayland is not installed"
command -v kscreen-doctor >/dev/null || skip "kscreen-doctor (libkscreen-bin) is not installed"
command -v xrdb >/dev/null || skip "xrdb (x11-xserver-utils) is not installed"
command -v xdpyinfo >/dev/null || skip "xdpyinfo (x11-utils) is not installed"

x_clients_scale=${ULMETRA_KWIN_X_CLIENTS_SCALE:-true}
printf '[KScreen]\nXwaylandClientsScale=%s\n' "$x_clients_scale" \
  >"$session_dir/home/.config/kdeglobals"
export HOME=$session_dir/home XDG_CONFIG_HOME=$session_dir/home/.config
export XDG_RUNTIME_DIR=$session_dir/runtime
unset WAYLAND_DISPLAY DISPLAY XAUTHORITY

# KWin runs the session command once the compositor and Xwayland are up, with their variables set;
# that command writes them down for the test command to use, and stays until the clean-up removes
# them.
socket="ulmetra-test-$$"
env_file=$session_dir/session.env
width=2560
height=1600
kwin_wayland --virtual --width "$width" --height "$height" --xwayland --socket "$socket" \
  --no-lockscreen --no-global-shortcuts \
  --exit-with-session "sh -c 'env >$env_file.part && mv $env_file.part $env_file && while [ -f $env_file ]; do sleep 0.2; done'" \
  >"$log" 2>&1 &
kwin_pid=$!
for _ in $(seq 600); do
  [ -f "$env_file" ] && break
  kill -0 "$kwin_pid" 2>/dev/null || skip "kwin_wayland exited while starting"
  sleep 0.05
done
[ -f "$env_file" ] || skip "kwin_wayland did not start its session"
session_variable() { sed -n "s/^$1=//p" "$env_file"; }
export WAYLAND_DISPLAY DISPLAY XAUTHORITY
WAYLAND_DISPLAY=$(session_variable WAYLAND_DISPLAY)
DISPLAY=$(session_variable DISPLAY)
XAUTHORITY=$(session_variable XAUTHORITY)
[ -n "$WAYLAND_DISPLAY" ] && [ -n "$DISPLAY" ] || skip "kwin_wayland started no Xwayland"
[ -n "$XAUTHORITY" ] || unset XAUTHORITY

scale=${ULMETRA_KWIN_SCALE:-1}
# "Output: 1 Virtual-0", among colour codes.
# kscreen-doctor asks KWin only as a Wayland client: on another Qt platform (the tests run
# offscreen) it reads Qt's own screens, which name no output.
output=$(QT_QPA_PLATFORM=wayland kscreen-doctor -o | sed 's/\x1b\[[0-9;]*m//g' \
  | sed -n 's/^Output: [0-9]* \([^ ]*\).*/\1/p' | head -n 1)
[ -n "$output" ] || fail "kscreen-doctor names no output"
QT_QPA_PLATFORM=wayland kscreen-doctor "output.$output.scale.$scale" >/dev/null 2>&1 \
  || fail "kscreen-doctor could not set $output's scale to $scale"

# Xwayland learns the new scale from KWin after kscreen-doctor returns. X clients that scale
# themselves see the output at its logical size times the largest scale, its full size here;
# scaled by the system, they see its logical size.
if [ "$x_clients_scale" = false ]; then
  x_size=$(awk -v w="$width" -v h="$height" -v s="$scale" \
    'BEGIN { printf "%dx%d", int(w / s + 0.5), int(h / s + 0.5) }')
  x_dpi=96
else
  x_size=${width}x$height
  x_dpi=$(awk -v s="$scale" 'BEGIN { printf "%d", 96 * s + 0.5 }')
fi
x_screen() { xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p'; }
for _ in $(seq 200); do
  [ "$(x_screen)" = "$x_size" ] && break
  sleep 0.05
done
[ "$(x_screen)" = "$x_size" ] || fail "Xwayland's screen is $(x_screen), not $x_size, at scale $scale"
echo "Xft.dpi: $x_dpi" | xrdb -nocpp -merge
echo "kwin: $output at scale $scale, X clients scale themselves: $x_clients_scale, X screen" \
  "$x_size, Xft.dpi $x_dpi; WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=$DISPLAY"

# A sanitized test records every allocation's full stack here: LeakSanitizer's suppression of
# Mesa's unloaded driver (tests/lsan.supp) needs it to reach libEGL_mesa.
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
status=0
env -u QT_QPA_PLATFORM -u ULMETRA_SKIP_REASON_FILE XDG_SESSION_TYPE=wayland "$@" || status=$?
if [ "$status" -eq 77 ]; then
  echo "FAIL: $1 exited 77, which is a failure here, not a skip" >&2
  exit 1
fi
exit "$status"
