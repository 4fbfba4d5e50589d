#!/usr/bin/env bash
# meeting_window_xvfb_test.sh <Peltrix> <artifacts folder> <golden folder> [small]: starts the site
# stub (its throwaway CA trusted through PELTRIX_EXTRA_CA_FILE), then the built program with a
# launch link ("kavrin://" and the link's code, as a browser hands it on) on an X server of its own
# with a window manager. The link's portal, quick login and the engine's local server join the
# meeting; the login window closes and the meeting window shows (1290 points wide). Its picture
# must match meeting_window.png: three columns, the logo, the right column with its empty video
# and attendee containers, the multimedia area, no overlay. A click on the collapse strip folds
# the right column to its 8-point strip, and the picture must match meeting_window_collapsed.png.
# With "small" the screen is 1280 x 720 (a small laptop's work area): the meeting window must
# then lie wholly on it, its window manager's frame included, and match
# meeting_window_1280x720.png (no fold). With PELTRIX_UPDATE_GOLDENS=1 the pictures become the
# references instead. Shots are taken until one matches, for a deadline
# (tests/support/wait_until.sh) that the ctest TIMEOUT stays above. Pictures, the stub's request
# log and the program's output go to the artifacts folder.
set -euo pipefail
program=$1
artifacts=$2
golden=$3
mode=${4:-}
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
# The meeting window is wider than the default screen, or fitted to a small one.
export PELTRIX_XVFB_SCREENS="-screen 0 1600x1000x24"
[[ "$mode" != small ]] || PELTRIX_XVFB_SCREENS="-screen 0 1280x720x24"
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
  # The window'"'"'s contents only, cut from the screen (no frame of the window manager), for settled.
  shot() {
    import -window root "$artifacts/screen.png" &&
      convert "$artifacts/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$artifacts/$1.png"
  }
  if [[ "$5" == small ]]; then
    # Wider than the login window (1008), as wide as the screen lets it be.
    wait_until 120 shown_alive "$artifacts/peltrix.log" $(seq 1101 1291) || fail "no meeting window: $(tail -5 "$artifacts/peltrix.log")"
    # Inside the screen with the frame the window manager put around it (left, right, top, bottom).
    on_screen() {
      local extents left right top bottom
      shown_window $(seq 1101 1291) || return 1
      extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n "s/.*= *//p" | tr -d " ")
      [[ -n "$extents" ]] || return 1
      IFS=, read -r left right top bottom <<<"$extents"
      ((X - left >= 0 && Y - top >= 0 && X + W + right <= 1280 && Y + H + bottom <= 720))
    }
    wait_until 60 on_screen || fail "the meeting window ($W x $H at $X,$Y) does not fit the 1280 x 720 screen"
    settled 60 meeting_window_1280x720  # once the join banner has faded after its 3 s
    on_screen || fail "the meeting window left the screen"
    echo "meeting window $window ($W x $H at $X,$Y) fits the 1280 x 720 screen"
    exit 0
  fi
  meeting_window "$artifacts/peltrix.log"
  ((H == 756 || H == 757)) || fail "the meeting window is $W x $H"
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
    ((w != 1008)) || fail "the login window is still shown beside the meeting window"
  done
  grep -q "^quickLogin username=" "$artifacts/site_stub.log" || fail "the launch link did not reach the quick login"

  settled 60 meeting_window  # once the join banner has faded after its 3 s
  # The collapse strip: the left 8 points of the right column, 396 from the right edge.
  xdotool mousemove --sync $((X + W - 396 + 4)) $((Y + H / 2)) click 1
  xdotool mousemove --sync $((X + 400)) $((Y + H / 2))  # off the strip: no hover colour
  settled 30 meeting_window_collapsed  # the fold runs 0.3 s
  changed=$(compare -metric AE "$artifacts/meeting_window.png" "$artifacts/meeting_window_collapsed.png" null: 2>&1 || true)
  ((changed > 1000)) || fail "the click did not fold the right column"
  echo "meeting window $window ($W x $H) shown after the launch link, folded by its strip"
' meeting_window_xvfb_test "$program" "$artifacts" "$here/../.." "$golden" "$mode"
