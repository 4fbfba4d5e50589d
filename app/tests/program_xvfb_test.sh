#!/usr/bin/env bash
# program_xvfb_test.sh <Peltrix> <artifacts folder>: starts the built program on an X server of
# its own with a window manager, finds its window by name and checks that a screenshot of the
# screen is not blank.
set -euo pipefail
program=$1
artifacts=$2
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../../tests/support/qt/xvfb_run.sh" bash -c '
  set -euo pipefail
  home=$(mktemp -d)
  trap "kill \$pid 2>/dev/null || true; rm -rf \"\$home\"" EXIT
  HOME=$home XDG_CONFIG_HOME=$home/.config "$1" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --name "^Peltrix$" | head -n 1)
  [[ -n "$window" ]] || { echo "no Peltrix window"; exit 1; }
  sleep 1  # let it paint
  import -window root "$2/screenshot.png"
  colours=$(convert "$2/screenshot.png" -format "%k" info:)
  echo "window $window; screenshot with $colours colours in $2/screenshot.png"
  ((colours > 1)) || { echo "the screenshot is blank"; exit 1; }
  kill -0 "$pid" || { echo "Peltrix ended early"; exit 1; }
' program_xvfb_test "$program" "$artifacts"
