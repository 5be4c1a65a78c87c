# Shared by the set-up scripts: Debian packages and the build folders.
# shellcheck shell=bash

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The Debian packages of each command: what its configure, build and run need, nothing more.

# scripts/run: the program's build and run. Before Qt starts, the program asks the Wayland
# compositor (libwayland-dev) and its X server (libxcb-randr0-dev) for their outputs, and runs
# natively on Wayland, with Qt's Wayland plugin (qt6-wayland), where X windows would be stretched.
run_packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland qt6-multimedia-dev libsndfile1-dev
  libxcb1-dev libxcb-randr0-dev libwayland-dev
  fonts-ipafont-gothic librsvg2-bin
)

# scripts/monkey: the monkey drives the window offscreen, and a configure with tests needs nothing
# beyond the program's own packages (the start-up watcher of the bench is skipped without Xdamage).
monkey_packages=("${run_packages[@]}")

# scripts/soak: the same, and a private sound server to play each time-up's sound into, with
# pactl (pulseaudio-utils) to ask it what plays.
soak_packages=("${run_packages[@]}" pulseaudio pulseaudio-utils)

# scripts/package: CPack's Debian generator runs `file` on every packed file to find the ELF ones,
# and dpkg-shlibdeps (dpkg-dev) turns the libraries they link into Depends. The package's check
# runs Debian's checker, lintian, and formats the manual page with man (man-db).
package_packages=("${run_packages[@]}" dpkg-dev file lintian man-db)

# scripts/fuzz: the fuzz targets are a project of their own, built with clang's libFuzzer; one of
# them decodes sound through libsndfile.
fuzz_packages=(cmake make pkg-config clang libclang-rt-dev libsndfile1-dev)

# The Qt styles that desktops give programs, for the painting tests and the benchmark: GNOME's
# (adwaita-qt6, on both releases) and KDE's Breeze, which Debian builds for Qt 6 from Debian 13 on
# (Debian 12's kde-style-breeze is for Qt 5).
desktop_style_packages=(adwaita-qt6)
if [ "$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")" != 12 ]; then
  desktop_style_packages+=(kde-style-breeze)
fi

# The compositors of the desktops the program's choice of platform is tested in, each with
# Xwayland: GNOME's mutter (both releases), and KDE's KWin 6 with kscreen-doctor (libkscreen-bin)
# to set its scale as Plasma's display settings do, which Debian ships from Debian 13 on (Debian
# 12's KWin is 5.27).
desktop_compositor_packages=(mutter)
if [ "$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")" != 12 ]; then
  desktop_compositor_packages+=(kwin-wayland libkscreen-bin)
fi

# scripts/test: the package test packs a .deb as scripts/package does, and the fuzz slices run
# scripts/fuzz. Besides: a real X server for screenshots; for the window-manager tests a window
# manager, X tools to drive and inspect windows (xdotool, xprop and xwininfo, wmctrl) and a second
# X program to stand for another application (xlogo); a Wayland compositor with XWayland and Qt's
# Wayland plugin, and the desktops' compositors, with xrdb (x11-xserver-utils) to give X clients
# the Xft.dpi their desktop sets and gdbus (libglib2.0-bin) to set mutter's scale; a sound server
# to record the time-up sound from; the desktop-file validators, and gio (libglib2.0-bin) to start
# the installed program from its desktop entry as a menu does; a private session bus for the
# time-up notification's tests and the compositors (dbus-daemon), with the accessibility bus and
# its registry that a screen reader listens on (at-spi2-core).
test_packages=(
  "${package_packages[@]}" "${fuzz_packages[@]}"
  xvfb openbox xdotool x11-utils wmctrl x11-apps weston xwayland qt6-wayland
  "${desktop_compositor_packages[@]}" x11-xserver-utils
  pulseaudio pulseaudio-utils sox
  desktop-file-utils appstream libglib2.0-bin
  "${desktop_style_packages[@]}"
  dbus-daemon at-spi2-core
)

# scripts/bench: a private X server, synthetic clicks, Xlib with the DAMAGE extension for the
# start-up watcher, and valgrind's callgrind to count the instructions of a start. Two font sets:
# the program's own fonts (IPA Gothic, the IPA Mincho it recommends, and fontconfig's DejaVu), and
# a desktop's, with the Noto families of a desktop that shows Japanese. The desktop styles, to count
# in them.
bench_packages=(
  "${run_packages[@]}"
  xvfb xdotool x11-utils libx11-dev libxdamage-dev valgrind
  fonts-ipafont-mincho fonts-dejavu-core fonts-noto fonts-noto-cjk
  "${desktop_style_packages[@]}"
)

# Installs the named Debian packages that are missing; silent when none is.
ensure_packages() {
  local missing=()
  local -A seen=()
  local package
  for package in "$@"; do
    [ -z "${seen[$package]:-}" ] || continue
    seen[$package]=1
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

# choose_run_folder CALLER_DIR CHIME_DIR
# ulmetra plays timeup.wav from its working directory. scripts/run starts it in the caller's folder
# when that holds a timeup.wav (the user's own sound wins, even one the program then cannot play,
# whose error box says so), otherwise in the build's folder that holds the chime. Sets run_folder,
# and run_sound to one line saying which sound time-up plays.
choose_run_folder() {
  local caller_dir=$1 chime_dir=$2
  if [ -e "$caller_dir/timeup.wav" ] || [ -L "$caller_dir/timeup.wav" ]; then
    run_folder=$caller_dir
    run_sound="Time-up sound: your own $caller_dir/timeup.wav"
  else
    run_folder=$chime_dir
    run_sound="Time-up sound: ulmetra's chime, $chime_dir/timeup.wav (a timeup.wav in the folder you start from plays instead)"
  fi
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
  local build_dir=$1
  shift
  cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
}

# The tally of the test command: tally_start empties it, ctest_tally adds one ctest run, and
# tally_close ends it with one line. tests_passed, tests_failed and tests_skipped count;
# failed_tests and skipped_tests name each failed and skipped test with ctest's result or the
# skip's reason.
tally_start() {
  tests_passed=0
  tests_failed=0
  tests_skipped=0
  failed_tests=()
  skipped_tests=()
}

# ctest_tally CONSOLE_LOG BUILD_DIR CTEST_STATUS
# Adds one ctest run, read from its console output, to the tally. Every result line counts:
# "Passed" passes; "***Skipped" and "***Not Run (Disabled)" skip; anything else fails: "***Failed",
# a signal ("Subprocess aborted***Exception:", "***Exception: SegFault", ...), "***Timeout",
# "***Not Run" (no executable, a failed fixture). A skip's reason is the test's own SKIP lines, from
# ctest's LastTest.log in BUILD_DIR. The count is then held against ctest's own summary ("F tests
# failed out of M", where M leaves out the disabled tests) and its exit status: where they disagree,
# or ctest printed no summary, the run counts one failure more, which failed_tests explains.
ctest_tally() {
  local console_log=$1 build_dir=$2 ctest_status=$3
  local label=${build_dir#"$repo_root"/}
  local line name result reason
  local passed=0 failed=0 skipped=0 disabled=0 summary_failed='' summary_total=''
  local result_line='^ *[0-9]+/[0-9]+ Test +#[0-9]+: ([^ ]+) [ .]*(.*[^ ]) +[0-9.]+ sec$'
  local summary_line='^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$'
  while IFS= read -r line; do
    if [[ $line =~ $summary_line ]]; then
      summary_failed=${BASH_REMATCH[1]}
      summary_total=${BASH_REMATCH[2]}
      continue
    fi
    [[ $line =~ $result_line ]] || continue
    name=${BASH_REMATCH[1]}
    result=${BASH_REMATCH[2]}
    case $result in
      Passed) passed=$((passed + 1)) ;;
      '***Skipped'*)
        skipped=$((skipped + 1))
        reason=$(awk -v test_name="$name" '
          $0 ~ "^[0-9]+/[0-9]+ Test: " && $NF == test_name { inside = 1; next }
          inside && /^<end of output>/ { exit }
          inside && /^SKIP/ { sub(/^SKIP *: */, ""); print }' \
          "$build_dir/Testing/Temporary/LastTest.log" 2>/dev/null | paste -sd ';' -) || reason=''
        skipped_tests+=("$name ($label): ${reason:-no reason given}")
        ;;
      '***Not Run (Disabled)')
        skipped=$((skipped + 1))
        disabled=$((disabled + 1))
        skipped_tests+=("$name ($label): disabled by its DISABLED property")
        ;;
      *)
        failed=$((failed + 1))
        failed_tests+=("$name ($label): ${result#\*\*\*}")
        ;;
    esac
  done <"$console_log"
  tests_passed=$((tests_passed + passed))
  tests_failed=$((tests_failed + failed))
  tests_skipped=$((tests_skipped + skipped))

  local fault=''
  if [ -z "$summary_total" ]; then
    fault="ctest printed no summary (exit status $ctest_status)"
  elif [ $((passed + failed + skipped)) -ne $((summary_total + disabled)) ] \
    || [ "$failed" -ne "$summary_failed" ]; then
    fault="ctest ran $summary_total tests and $summary_failed failed ($disabled more disabled),"
    fault+=" but the count read $((passed + failed + skipped)) results:"
    fault+=" $passed passed, $failed failed, $skipped skipped"
  elif [ "$ctest_status" -ne 0 ] && [ "$failed" -eq 0 ]; then
    fault="ctest exited $ctest_status, but no test failed"
  fi
  if [ -n "$fault" ]; then
    tests_failed=$((tests_failed + 1))
    failed_tests+=("the count of $label: $fault")
  fi
}

# tally_close
# Names the failed and the skipped tests and prints the closing line; fails when anything failed.
# With CI set to anything, a skip counts as a failure, since CI's machine installs everything every
# test needs.
tally_close() {
  if [ "${#failed_tests[@]}" -gt 0 ]; then
    echo "Failed:"
    printf '  %s\n' "${failed_tests[@]}"
  fi
  if [ "$tests_skipped" -gt 0 ]; then
    if [ -n "${CI:-}" ]; then
      echo "In CI every test must run; these were skipped, so they count as failed:"
      tests_failed=$((tests_failed + tests_skipped))
      tests_skipped=0
    else
      echo "Skipped (not run here):"
    fi
    printf '  %s\n' "${skipped_tests[@]}"
  fi
  echo "scripts/test: $tests_passed passed, $tests_failed failed, $tests_skipped skipped"
  [ "$tests_failed" -eq 0 ]
}
