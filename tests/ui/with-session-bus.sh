#!/usr/bin/env bash
# Runs a command on a private D-Bus session bus, started here and stopped afterwards, so that no
# test reaches the desktop's own bus and its notification server. The one service the bus can
# start by name is the accessibility bus (org.a11y.Bus, at-spi2-core's launcher), for the tests
# that read what a screen reader is told; never a notification server: a test brings its own.
# Exits 77 (skipped) without dbus-daemon.
set -euo pipefail
command -v dbus-daemon >/dev/null || { echo "with-session-bus.sh: no dbus-daemon" >&2; exit 77; }
dir=$(mktemp -d)
bus_pid=
cleanup() {
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

mkdir "$dir/services"
for launcher in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  if [ -x "$launcher" ]; then
    printf '[D-BUS Service]\nName=org.a11y.Bus\nExec=%s\n' "$launcher" >"$dir/services/org.a11y.Bus.service"
    break
  fi
done
cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$dir/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

# Its log (a note that it may not raise its file limit, as an unprivileged daemon) is shown only
# when it fails.
dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile --print-address=3 \
  3>"$dir/address" 2>"$dir/log" &
bus_pid=$!
for _ in $(seq 200); do
  [ -s "$dir/address" ] && break
  kill -0 "$bus_pid" 2>/dev/null || { echo "dbus-daemon did not start:" >&2; cat "$dir/log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$dir/address" ] || { echo "dbus-daemon did not report its address" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/address")
export DBUS_SESSION_BUS_ADDRESS
"$@"
