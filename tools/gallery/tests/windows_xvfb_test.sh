#!/usr/bin/env bash
# windows_xvfb_test.sh <peltrix-gallery> <artifacts folder>: opens the gallery's Windows page on an
# X server of its own with a window manager and drives it with xdotool: the modal panel, the
# sheet and an alert each come up and go again with a click or a key, a banner shows in the stage
# and leaves on time, and the menu closes itself. modal_panel.png, sheet.png, alert.png,
# banner.png and menu.png in the artifacts folder show each while it is up. Every wait is for a
# state, with a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays above.
set -euo pipefail
program=$1
artifacts=$2
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../../../tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  artifacts=$2
  . "$3/tests/support/wait_until.sh"
  . "$3/tests/e2e/support/shown_windows.sh"
  home=$(mktemp -d)
  trap "kill \$pid 2>/dev/null || true; rm -rf \"\$home\"" EXIT
  HOME=$home XDG_CONFIG_HOME=$home/.config "$1" --page windows &
  pid=$!
  fail() { echo "$*"; exit 1; }
  named() {
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [[ -n "$found" ]]
  }
  await() {  # a shown window whose name matches, within 60 s
    # Asked again and again rather than with --sync: xdotool ends on an X error when a window
    # goes while it looks at it, as the program makes and drops windows while it starts.
    found=""
    wait_until 60 named "$1" || true
    echo "$found"
  }
  absent() {  # only a search that could be made and found none says "gone"
    local ids
    ids=$(shown_search --name "$1") || return 1
    [[ -z "$ids" ]]
  }
  gone() { wait_until 30 absent "$1"; }
  origin() {  # the client area of a window on the screen: sets X and Y
    local info
    info=$(xwininfo -id "$1")
    X=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
    Y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
  }
  press() {  # a click at x, y of the last origin
    xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1
  }
  shot() { import -window root "$artifacts/$1.png"; }
  pixel() {  # the colour at a screen point of the last shot
    convert "$artifacts/$1.png" -format "%[pixel:p{$2,$3}]" info:
  }
  shown() { shown_count "$pid" || echo -1; }
  test_more() { (( $(shown) > $1 )); }
  test_same() { (( $(shown) == $1 )); }

  gallery=$(await "view kit gallery\$")
  [[ -n "$gallery" ]] || fail "no gallery window"
  origin "$gallery"
  gx=$((X + 180)) gy=$Y  # the page, right of the list
  shot start
  echo "gallery at $X, $Y" >"$artifacts/positions.txt"

  # One window up and gone again: the page button at $3, $4 opens the window named $1, which is
  # pictured in $2.png; then "key K" presses K, "click X Y" clicks at X, Y of the window.
  round_trip() {
    local name=$1 picture=$2 shown_window
    X=$gx Y=$gy press "$3" "$4"
    shown_window=$(await "^$name\$")
    [[ -n "$shown_window" ]] || fail "no $name window"
    shot "$picture"
    if [[ $5 == key ]]; then
      wait_until 30 focused "$shown_window" || fail "the $name window did not take the focus"
      xdotool key "$6"
    else
      origin "$shown_window"
      press "$6" "$7"
    fi
    gone "^$name\$" || fail "the $name window stayed"
  }
  # The panels hold 360 x 160 with OK and Cancel 20 above the bottom, at the right.
  round_trip "Modal panel" modal_panel 70 40 click 290 126  # OK
  round_trip "Sheet" sheet 200 40 click 180 126  # Cancel
  round_trip "Alert" alert 200 102 key Return  # two buttons; Return is the default one

  # A banner at the top of the stage (page 10, 252; 780 x 260) shows, then leaves after about 5 s.
  # The stage as the gallery paints it again once the alert has gone: a region the closed window
  # uncovered stays black until then, so the colour counts once two shots agree on another one.
  stage_painted() {
    shot stage
    stage=$(pixel stage $((gx + 400)) $((gy + 270)))
    sleep 0.3
    shot stage_again
    [[ $stage != "srgb(0,0,0)" && $stage == "$(pixel stage_again $((gx + 400)) $((gy + 270)))" ]]
  }
  wait_until 30 stage_painted || fail "the stage was not painted again after the alert"
  banner_at() {  # a fresh shot $1: the banner point is "shown" or "gone"
    import -window root "$artifacts/$1.png" || return 1
    local seen
    seen=$(pixel "$1" $((gx + 400)) $((gy + 270)))
    if [[ $2 == shown ]]; then [[ $seen != "$stage" ]]; else [[ $seen == "$stage" ]]; fi
  }
  X=$gx Y=$gy press 70 226
  # It shows for 5 s, ample time for shots a tenth of a second apart; its leaving has a deadline.
  wait_until 30 banner_at banner shown || fail "no banner at the top of the stage"
  wait_until 60 banner_at banner_gone gone || fail "the banner stayed"

  # The menu opens as a window of its own and closes itself 2 s later.
  before=$(shown)
  X=$gx Y=$gy press 70 164
  wait_until 30 test_more "$before" || fail "no menu"
  shot menu
  wait_until 30 test_same "$before" || fail "the menu stayed open"

  kill -0 "$pid" || fail "the gallery ended early"
  echo "panels, alert, banner and menu came and went; pictures in $artifacts"
' windows_xvfb_test "$program" "$artifacts" "$here/../../.."
