#!/usr/bin/env bash
# Runs a command in a private GNOME session's compositor: mutter, headless, with one 2560 x 1600
# virtual monitor and Xwayland, on a private session bus (with-session-bus.sh), its settings in a
# private HOME. Started here and stopped afterwards, also on failure. The command sees what GNOME
# sets (WAYLAND_DISPLAY, DISPLAY and XAUTHORITY of Xwayland, XDG_SESSION_TYPE=wayland) and no
# QT_QPA_PLATFORM.
#
#   ULMETRA_MUTTER_FEATURES  org.gnome.mutter experimental-features, space-separated, e.g.
#                            scale-monitor-framebuffer (what GNOME's fractional scaling switches
#                            on); none by default
#   ULMETRA_MUTTER_SCALE     the monitor's scale, e.g. 2 or 1.5: the scale mutter offers for the
#                            mode that is nearest to it is applied through
#                            org.gnome.Mutter.DisplayConfig, as GNOME's Settings do; 1 by default
#
# X clients get the Xft.dpi that GNOME's settings daemon gives them: 96 times the scale mutter
# names for X clients (2 at a whole scale of 2, 1 wherever mutter stretches X clients itself).
# Exits 77 (a skipped test for ctest) only when mutter cannot run, and then also writes why into
# the file ULMETRA_SKIP_REASON_FILE names, if set; the command's own exit 77 is a failure.
set -euo pipefail
if [ -z "${ULMETRA_MUTTER_ON_BUS:-}" ]; then
  ULMETRA_MUTTER_ON_BUS=1 exec "$(dirname "${BASH_SOURCE[0]}")/with-session-bus.sh" "$0" "$@"
fi
unset ULMETRA_MUTTER_ON_BUS

session_dir=$(mktemp -d)
chmod 700 "$session_dir"
mkdir -p "$session_dir/runtime" "$session_dir/home/.config/glib-2.0/settings"
chmod 700 "$session_dir/runtime"
mutter_pid=
cleanup() {
  # Stopping mutter also stops Xwayland and every client left in the session.
  [ -n "$mutter_pid" ] && kill "$mutter_pid" 2>/dev/null && wait "$mutter_pid" 2>/dev/null || true
  rm -rf "$session_dir"
}
trap cleanup EXIT

log=$session_dir/mutter.log
skip() {
  echo "SKIP: $1" >&2
  [ -z "${ULMETRA_SKIP_REASON_FILE:-}" ] || echo "$1" >"$ULMETRA_SKIP_REASON_FILE"
  [ -f "$log" ] && sed 's/^/  mutter: /' "$log" >&2
  exit 77
}
fail() {
  echo "FAIL: $1" >&2
  [ -f "$log" ] && sed 's/^/  mutter: /' "$log" >&2
  exit 1
}

command -v mutter >/dev/null || skip "mutter is not installed"
command -v gdbus >/dev/null || skip "gdbus (libglib2.0-bin) is not installed"
command -v xrdb >/dev/null || skip "xrdb (x11-xserver-utils) is not installed"
command -v xdpyinfo >/dev/null || skip "xdpyinfo (x11-utils) is not installed"

# mutter refuses a socket folder that others may not write to.
source "$(dirname "${BASH_SOURCE[0]}")/x11-socket-folder.sh"
folder_fault=$(ensure_x11_socket_folder) || skip "$folder_fault"

# mutter reads its settings through GSettings; the keyfile backend keeps them in the private HOME
# without a dconf service.
features=
for feature in ${ULMETRA_MUTTER_FEATURES:-}; do features+="${features:+, }'$feature'"; done
printf '[org/gnome/mutter]\nexperimental-features=[%s]\n' "$features" \
  >"$session_dir/home/.config/glib-2.0/settings/keyfile"
export HOME=$session_dir/home XDG_CONFIG_HOME=$session_dir/home/.config
export XDG_RUNTIME_DIR=$session_dir/runtime GSETTINGS_BACKEND=keyfile
unset WAYLAND_DISPLAY DISPLAY XAUTHORITY

# mutter runs the command after its last argument once the compositor and Xwayland are up, with
# their variables set; that command writes them down for the test command to use, and stays until
# the clean-up removes them.
socket="ulmetra-test-$$"
env_file=$session_dir/session.env
mutter --wayland --headless --virtual-monitor 2560x1600 --wayland-display="$socket" \
  -- sh -c 'env >"$1.part" && mv "$1.part" "$1" && while [ -f "$1" ]; do sleep 0.2; done' \
  sh "$env_file" \
  >"$log" 2>&1 &
mutter_pid=$!
for _ in $(seq 600); do
  [ -f "$env_file" ] && break
  kill -0 "$mutter_pid" 2>/dev/null || skip "mutter exited while starting"
  sleep 0.05
done
[ -f "$env_file" ] || skip "mutter did not start its session"
session_variable() { sed -n "s/^$1=//p" "$env_file"; }
export WAYLAND_DISPLAY DISPLAY XAUTHORITY
WAYLAND_DISPLAY=$(session_variable WAYLAND_DISPLAY)
DISPLAY=$(session_variable DISPLAY)
XAUTHORITY=$(session_variable XAUTHORITY)
[ -n "$WAYLAND_DISPLAY" ] && [ -n "$DISPLAY" ] || skip "mutter started no Xwayland"

display_config() {
  gdbus call --session --dest org.gnome.Mutter.DisplayConfig \
    --object-path /org/gnome/Mutter/DisplayConfig --method "org.gnome.Mutter.DisplayConfig.$1" \
    "${@:2}"
}
state=$(display_config GetCurrentState) || fail "mutter's DisplayConfig does not answer"
serial=$(sed -n 's/^(uint32 \([0-9]*\),.*/\1/p' <<<"$state")
connector=$(sed -n "s/^(uint32 [0-9]*, \[(('\([^']*\)'.*/\1/p" <<<"$state")
# The current mode: its id, width, height and the scales mutter offers for it.
current='('\''\([^'\'']*\)'\'', \([0-9]*\), \([0-9]*\), [0-9.]*, [0-9.]*, \[\([^]]*\)\], {[^}]*'\''is-current'\'': <true>'
read -r mode width height scales < <(sed -n "s/.*$current.*/\1 \2 \3 \4/p" <<<"$state" | tr -d ,)
[ -n "$serial" ] && [ -n "$connector" ] && [ -n "$scales" ] \
  || fail "cannot read the monitor from mutter's state: $state"
wanted=${ULMETRA_MUTTER_SCALE:-1}
scale=$(tr ' ' '\n' <<<"$scales" | awk -v wanted="$wanted" '
  { distance = $1 - wanted; if (distance < 0) distance = -distance }
  NR == 1 || distance < best { best = distance; scale = $1 }
  END { print scale }')
display_config ApplyMonitorsConfig "$serial" 1 \
  "[(0, 0, $scale, uint32 0, true, [('$connector', '$mode', @a{sv} {})])]" '@a{sv} {}' >/dev/null \
  || fail "mutter refused the scale $scale"
state=$(display_config GetCurrentState)
layout_mode=$(sed -n "s/.*'layout-mode': <uint32 \([0-9]*\)>.*/\1/p" <<<"$state")
[ -n "$layout_mode" ] || fail "mutter's state lacks its layout mode: $state"
# The scale GNOME's settings daemon gives X clients: mutter 47 and later publish it as
# org.gnome.Mutter.X11's UiScalingFactor, mutter 43 as its state's legacy-ui-scaling-factor.
x_factor=$(sed -n "s/.*'legacy-ui-scaling-factor': <\([0-9]*\)>.*/\1/p" <<<"$state")
if [ -z "$x_factor" ]; then
  x_factor=$(gdbus call --session --dest org.gnome.Mutter.X11 --object-path /org/gnome/Mutter/X11 \
    --method org.freedesktop.DBus.Properties.Get org.gnome.Mutter.X11 UiScalingFactor \
    | sed -n 's/^(<\([0-9]*\)>,)$/\1/p') || true
fi
[ -n "$x_factor" ] || fail "mutter tells no scale for X clients"

# Xwayland learns the new layout from mutter after the call returns. X clients see the monitor at
# its logical size where mutter lays monitors out logically (layout mode 1, what
# scale-monitor-framebuffer brings), at its full size otherwise (2).
if [ "$layout_mode" = 1 ]; then
  x_size=$(awk -v w="$width" -v h="$height" -v s="$scale" \
    'BEGIN { printf "%dx%d", int(w / s + 0.5), int(h / s + 0.5) }')
else
  x_size=${width}x$height
fi
x_screen() { xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p'; }
for _ in $(seq 200); do
  [ "$(x_screen)" = "$x_size" ] && break
  sleep 0.05
done
[ "$(x_screen)" = "$x_size" ] || fail "Xwayland's screen is $(x_screen), not $x_size, at scale $scale"
echo "Xft.dpi: $((96 * x_factor))" | xrdb -nocpp -merge
echo "mutter: $connector $mode at scale $scale, layout mode $layout_mode, X screen $x_size," \
  "Xft.dpi $((96 * x_factor)); WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=$DISPLAY"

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
