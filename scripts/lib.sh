# Shared by the set-up scripts: Debian packages and the build folders.
# shellcheck shell=bash

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What the program needs to build and run.
run_packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-multimedia-dev libsndfile1-dev
  fonts-ipafont-gothic librsvg2-bin
)

# What the tests need besides: a real X server for screenshots, a window manager and a second X
# program to stand for a desktop, a headless Wayland compositor with XWayland and Qt's Wayland
# plugin, a sound server to record the time-up sound from, clang's libFuzzer for the fuzz slices,
# and the desktop-file validators.
test_packages=(
  "${run_packages[@]}"
  xvfb xauth xdotool x11-utils openbox wmctrl x11-apps
  weston xwayland qt6-wayland
  pulseaudio pulseaudio-utils sox
  clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file
)

# What scripts/bench needs besides: a private X server, synthetic clicks, and Xlib with the DAMAGE
# extension for the start-up watcher.
bench_packages=(
  "${run_packages[@]}"
  xvfb xdotool x11-utils libx11-dev libxdamage-dev
)

# Installs the named Debian packages that are missing; silent when none is.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root or sudo." >&2; return 1; }
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
  local build_dir=$1
  shift
  cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
}
