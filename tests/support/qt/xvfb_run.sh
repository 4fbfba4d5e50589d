#!/usr/bin/env bash
# xvfb_run.sh <command...>: runs the command under an X server of its own, found through
# -displayfd so that parallel runs never race for a display number (xvfb-run -a can).
# PELTRIX_XVFB_SCREENS replaces the default screen list (for example two screens with
# "+xinerama"); PELTRIX_XVFB_MONITORS ("name geometry output" entries separated by ';', as
# xrandr --setmonitor takes them) cuts the screen into monitors before the command starts;
# PELTRIX_XVFB_WM=1 starts openbox first, for tests of window-manager behaviour.
set -euo pipefail
# shellcheck source=tests/support/wait_until.sh
. "$(dirname "${BASH_SOURCE[0]}")/../wait_until.sh"
read -r -a screens <<<"${PELTRIX_XVFB_SCREENS:--screen 0 1280x800x24}"
dir=$(mktemp -d)
wm_pid=
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  [[ -z "$wm_pid" ]] || kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$dir"
}
mkfifo "$dir/display"
Xvfb -displayfd 3 "${screens[@]}" +extension GLX -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
xvfb_pid=$!
trap cleanup EXIT
if ! read -r -t 60 number <"$dir/display"; then
  echo "xvfb_run.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
if [[ -n "${PELTRIX_XVFB_MONITORS:-}" ]]; then
  IFS=';' read -r -a monitors <<<"$PELTRIX_XVFB_MONITORS"
  for monitor in "${monitors[@]}"; do
    read -r -a words <<<"$monitor"
    xrandr --setmonitor "${words[@]}"
  done
fi
# Before any window manager, here or started by the command (tests/support/qt/window_manager.h).
xtest_keyboard_first
if [[ "${PELTRIX_XVFB_WM:-0}" == 1 ]]; then
  # A window mapped while openbox is still taking over the screen can stay unmapped, and openbox
  # names its check window on the root before the take-over ends: it runs its start-up command
  # once it manages the screen, so the test starts after that command.
  openbox --sm-disable --startup "touch $dir/wm-ready" >/dev/null 2>&1 &
  wm_pid=$!
  if ! wait_until 60 test -e "$dir/wm-ready"; then
    echo "xvfb_run.sh: openbox did not take over the screen" >&2
    exit 1
  fi
fi
rv=0
"$@" || rv=$?
exit "$rv"
