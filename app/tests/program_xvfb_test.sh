#!/usr/bin/env bash
# program_xvfb_test.sh <Peltrix> <artifacts folder>: starts the site stub (tools/site_stub, its
# throwaway CA trusted through PELTRIX_EXTRA_CA_FILE, the program's server setting on the stub's
# quick-login port), then the built program on an X server of its own with a window manager.
# Peltrix opens its login window (1008 x 715 points, no title); xdotool clicks the name field and
# types a name, clicks the meeting-password field and types the stub's meeting code, and each
# field's area changes on the screen; then it clicks "快速入会". The joining overlay replaces the
# form, the quick login reaches the stub, and once the meeting is joined on the engine's local
# server the login window is gone.
# login.png, typed.png, joining.png and joined.png in the artifacts folder show the steps;
# site_stub.log is the stub's request log and peltrix.log the program's output. Every wait is
# for a state, with a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays above.
set -euo pipefail
program=$1
artifacts=$2
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../../tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  artifacts=$2
  home=$(mktemp -d)
  pid="" stub=""
  trap "kill \$pid \$stub 2>/dev/null || true; rm -rf \"\$home\"" EXIT
  fail() { echo "$*"; exit 1; }
  . "$3/app/tests/beside_site_stub.sh"
  start_site_stub "$3" "$artifacts" "$home"
  use_home "$home"
  "$1" >"$artifacts/peltrix.log" 2>&1 &
  pid=$!
  # The login window: the shown window of the program that is 1008 wide.
  wait_until 90 shown_alive "$artifacts/peltrix.log" 1008 || fail "no login window 1008 wide"
  ((H == 715 || H == 716)) || fail "the login window is $W x $H"
  shot() { import -window root "$artifacts/$1.png"; }
  # The pixels of a field (a window rectangle) that differ between two shots.
  changed() {
    local crop="252x28+$((X + 378))+$((Y + $3))"
    convert "$artifacts/$1.png" -crop "$crop" +repage "$artifacts/field-before.png"
    convert "$artifacts/$2.png" -crop "$crop" +repage "$artifacts/field-after.png"
    compare -metric AE "$artifacts/field-before.png" "$artifacts/field-after.png" null: 2>&1 || true
  }
  click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }

  # At s = 0.7 the form is 358.4 x 200 with its top 334 below the window top: the name field at
  # window rows 354 to 382, the password field at 402 to 430 and the button at 450 to 480, all
  # 252 wide from x 378.
  # The login window painted: its picture holds more than one colour, and a second shot shows
  # its fields as the first did (but for a caret: fewer pixels than typing changes).
  painted() {
    shot login && (($(convert "$artifacts/login.png" -format "%k" info:) > 1)) || return 1
    shot login_again && (($(changed login login_again 354) <= 20 && $(changed login login_again 402) <= 20))
  }
  wait_until 60 painted || fail "the login window was not painted (the screen: login.png)"
  click 504 368
  xdotool type --delay 60 "Ann Lee"
  click 504 416
  xdotool type --delay 60 "8899"  # the meeting code of the stub
  # Shots until both fields show what was typed.
  typed() {
    shot typed || return 1
    name=$(changed login typed 354) code=$(changed login typed 402)
    ((name > 20 && code > 20))
  }
  wait_until 30 typed || fail "typing did not reach the fields (pixels changed: name $name, meeting code $code)"
  echo "field pixels changed: name $name, meeting code $code"
  click 504 465
  # The joining overlay replaces the form: the area of the name field changes again.
  overlay=0
  joining() { shot joining && overlay=$(changed typed joining 354) && ((overlay > 20)); }
  wait_until 30 joining || fail "the joining overlay did not replace the form ($overlay pixels changed)"
  echo "form area pixels changed by the click: $overlay"
  # The quick login reaches the stub, the engine joins on its local server and the login window
  # closes (a failed join brings the form back with an alert instead).
  login_gone() {
    xwininfo -id "$window" 2>/dev/null | grep -q "IsViewable" || return 0
    kill -0 "$pid" 2>/dev/null || fail "Peltrix ended with its login window shown: $(tail -5 "$artifacts/peltrix.log")"
    return 1
  }
  wait_until 90 login_gone || fail "the login window is still shown: $(tail -5 "$artifacts/peltrix.log")"
  shot joined
  grep -q "^quickLogin username=Ann Lee pCode=8899" "$artifacts/site_stub.log" || fail "the quick login did not reach the stub"
  echo "login window $window at $X, $Y ($W x $H) closed after the join; shots in $artifacts"
' program_xvfb_test "$program" "$artifacts" "$here/../.."
