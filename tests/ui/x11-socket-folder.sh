# Sourced by the wrappers that start a Wayland compositor with Xwayland.
# shellcheck shell=bash

# ensure_x11_socket_folder: makes sure /tmp/.X11-unix, where Xwayland's socket goes, exists and is
# writable for all with the sticky bit (mode 1777), as a desktop system keeps it (systemd-tmpfiles).
# A fresh system may have none yet: weston 14 does not create it, and mutter creates it under the
# usual umask (mkdir 01777 less 022), then refuses it at its next start. A folder of another user's
# with another mode is left alone. Prints why and fails when the folder cannot be used.
ensure_x11_socket_folder() {
  if [ ! -d /tmp/.X11-unix ]; then
    (umask 0 && mkdir -p /tmp/.X11-unix) || { echo "cannot create /tmp/.X11-unix"; return 1; }
  fi
  [ "$(stat -c %a /tmp/.X11-unix)" = 1777 ] && return 0
  if [ -O /tmp/.X11-unix ] && chmod 1777 /tmp/.X11-unix; then
    return 0
  fi
  echo "/tmp/.X11-unix is not writable for all (mode $(stat -c %a /tmp/.X11-unix))"
  return 1
}
