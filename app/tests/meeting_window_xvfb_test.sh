#!/usr/bin/env bash
# meeting_window_xvfb_test.sh <Peltrix> <artifacts folder> <golden folder>: starts the site stub
# (its throwaway CA trusted through PELTRIX_EXTRA_CA_FILE), then the built program with a launch
# link ("kavrin://" and the link's code, as a browser hands it on) on an X server of its own with
# a window manager. The link's portal, quick login and the engine's local server join the
# meeting; the login window closes and the meeting window shows (1290 points wide). Its picture
# must match meeting_window.png: three columns, the logo, the right column with its empty video
# and attendee containers, the multimedia area, no overlay. A click on the collapse strip folds
# the right column to its 8-point strip, and the picture must match meeting_window_collapsed.png.
# With PELTRIX_UPDATE_GOLDENS=1 the pictures become the references instead. Shots are taken until
# one matches, for a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays above.
# Pictures, the stub's request log and the program's output go to the artifacts folder.
set -euo pipefail
program=$1
artifacts=$2
golden=$3
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
# The meeting window is wider than the default screen.
export PELTRIX_XVFB_SCREENS="-screen 0 1600x1000x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../../tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  artifacts=$2 golden=$4
  home=$(mktemp -d)
  pid="" stub=""
  trap "kill \$pid \$stub 2>/dev/null || true; rm -rf \"\$home\"" EXIT
  fail() { echo "$*"; exit 1; }
  . "$3/app/tests/beside_site_stub.sh"
  start_site_stub "$3" "$artifacts" "$home"
  use_home "$home"
  join_by_link "$1" "$artifacts/peltrix.log"
  meeting_window "$artifacts/peltrix.log"
  ((H == 756 || H == 757)) || fail "the meeting window is $W x $H"
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
    ((w != 1008)) || fail "the login window is still shown beside the meeting window"
  done
  grep -q "^quickLogin username=" "$artifacts/site_stub.log" || fail "the launch link did not reach the quick login"

  # The window'"'"'s contents only, cut from the screen (no frame of the window manager), for settled.
  shot() {
    import -window root "$artifacts/screen.png" &&
      convert "$artifacts/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$artifacts/$1.png"
  }
  settled 60 meeting_window  # once the join banner has faded after its 3 s
  # The collapse strip: the left 8 points of the right column, 396 from the right edge.
  xdotool mousemove --sync $((X + W - 396 + 4)) $((Y + H / 2)) click 1
  xdotool mousemove --sync $((X + 400)) $((Y + H / 2))  # off the strip: no hover colour
  settled 30 meeting_window_collapsed  # the fold runs 0.3 s
  changed=$(compare -metric AE "$artifacts/meeting_window.png" "$artifacts/meeting_window_collapsed.png" null: 2>&1 || true)
  ((changed > 1000)) || fail "the click did not fold the right column"
  echo "meeting window $window ($W x $H) shown after the launch link, folded by its strip"
' meeting_window_xvfb_test "$program" "$artifacts" "$here/../.." "$golden"
