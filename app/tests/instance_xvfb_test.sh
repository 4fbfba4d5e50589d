#!/usr/bin/env bash
# instance_xvfb_test.sh <case> <Peltrix> <artifacts folder>: one copy per user with real
# processes, on an X server of its own with a window manager, beside the site stub. Each copy
# runs with the same temporary home, data, cache and runtime folders. Cases:
#   link       a second Peltrix started with a launch link hands it to the first, whose login
#              flow asks the portal (the stub logs its getEventParam); the second ends with 0
#              and leaves no log file
#   xdg-open   the same through the desktop's scheme handler: the desktop file installed into a
#              temporary XDG_DATA_HOME, then xdg-open with the link
#   close      the first copy stopped (SIGSTOP): the second asks "… 正在运行，是否关闭已经运行的
#              程序？"; "关闭运行程序" kills the first and the second goes on into its login window
#   cancel     the same alert answered "取消": the second ends with 0, the first stays
#   stale      the lock names a sleep process of the test: the alert's "关闭运行程序" signals
#              nothing, the sleep survives, and Peltrix goes on
#   last       closing the login window outside a meeting ends Peltrix through its quit decision
#   minimised  the first copy's login window minimised: a second start ends with 0 and the
#              window is on screen again and active (restored.png shows it)
# Every wait is for a state, with a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT
# stays above.
set -euo pipefail
case_name=$1
program=$2
artifacts=$3/$case_name
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../../tests/support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  case_name=$1 program=$2 artifacts=$3 source=$4
  home=$(mktemp -d)
  pids=()
  trap "kill -CONT \${pids[*]} 2>/dev/null || true; kill -9 \${pids[*]} 2>/dev/null || true; rm -rf \"\$home\"" EXIT
  # fail <why>: the logs, and the windows the window manager stacks, top first, with their owners
  # and places, for a failure seen only in CI.
  fail() {
    echo "FAIL: $*"
    for f in "$artifacts"/*.log; do echo "== $f"; tail -20 "$f"; done
    echo "== windows, top first"
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o "0x[0-9a-f]*" | tac); do
      echo "$id pid $(xdotool getwindowpid "$id" 2>/dev/null || echo ?) $(xwininfo -id "$id" 2>/dev/null | grep -E "Absolute|Width|Height|Map State" | tr -s " " | tr "\n" " ")"
    done
    exit 1
  }
  . "$source/app/tests/beside_site_stub.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  start_site_stub "$source" "$artifacts" "$home"
  pids+=("$stub")
  use_home "$home"
  diagnosis=$XDG_DATA_HOME/Peltrix/Diagnosis
  logs() { find "$diagnosis" -name "app-*.log" 2>/dev/null | wc -l; }
  # A launch link of the stub s portal for user 1 with the meeting code.
  link=kavrin://$(python3 -c "import binascii,sys; h=lambda t: binascii.hexlify(t.encode()).decode(); print(h(\"api=http://127.0.0.1:%s/portal/ok\nevtID=8830021\nuserID=1\nsiteID=42\nupdateRoot=\nproductName=meet\nproductLang=zh_CN\n\" % sys.argv[1]) + \"-\" + h(\"8899\"))" "$http")

  # shown <pid> <kind...>: sets found to the id, x, y, width and height of a shown window of the
  # process of one of the kinds ("login": 1008 wide; "other": an alert); answers 0 also once the
  # process has ended, with found empty.
  shown() {
    local pid=$1 id info w h kind
    shift
    found=""
    for id in $(shown_windows "$pid" || true); do
      info=$(xwininfo -id "$id" 2>/dev/null) || continue
      w=$(sed -n "s/^ *Width: *//p" <<<"$info")
      h=$(sed -n "s/^ *Height: *//p" <<<"$info")
      for kind in "$@"; do
        if [[ ( $kind == login && $w == 1008 ) || ( $kind == other && $w -gt 200 && $w -lt 1000 && $h -gt 100 ) ]]; then
          found="$id $(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info") $(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info") $w $h $kind"
          return 0
        fi
      done
    done
    ! kill -0 "$pid" 2>/dev/null
  }
  # window <pid> <kind...>: the id, x, y, width, height and kind of a shown window of the process
  # of one of the kinds, empty when none comes (or the process ends).
  window() {
    wait_until 90 shown "$@" || true
    echo "$found"
  }
  gone() { ! kill -0 "$1" 2>/dev/null; }
  # ended <pid> <seconds>: waits for the process to end; status is its exit status, or
  # "running".
  ended() {
    status=0
    if ! wait_until "$2" gone "$1"; then
      status=running
      return
    fi
    wait "$1" || status=$?
  }
  # painted <window>: a shot of the window itself holds more than one colour. (A shot of its
  # screen rectangle could show the login window of the stopped copy behind it.)
  painted() {
    import -window "$1" "$artifacts/alert.png" 2>/dev/null &&
      (($(convert "$artifacts/alert.png" -format "%k" info:) > 1))
  }
  start_first() {
    "$program" >"$artifacts/first.log" 2>&1 &
    first=$!
    pids+=("$first")
    [[ -n "$(window "$first" login)" ]] || fail "the first copy shows no login window"
  }
  # The alert of the second copy: its first (default) button is the rightmost, the second the
  # 100-point one 40 to its left, both 24 above the bottom edge. The click is placed in the window
  # by its size once painted and active, so a window that the window manager moved or that
  # was laid out after it was first found is still hit.
  # The copy shows its login window before the alert, but on a loaded machine that window can be
  # mapped after it, and openbox then raises it over the alert until Qt brings the modal alert
  # back: a click in that moment would land on the blocked window. So the click waits for the
  # login window, then for the alert on top of every window.
  on_top() { [[ "$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o "0x[0-9a-f]*" | tail -1)" == "$(printf "0x%x" "$1")" ]]; }
  answer_alert() {
    read -r id _ <<<"$(window "$second" other)"
    [[ -n "${id:-}" ]] || fail "the second copy shows no alert"
    [[ -n "$(window "$second" login)" ]] || fail "the second copy shows no login window beneath its alert"
    wait_until 30 painted "$id" || fail "the alert was not painted (its shot: alert.png)"
    wait_until 30 active "$id" || fail "openbox did not activate the alert"
    wait_until 30 on_top "$id" || fail "the alert is not above the other windows"
    info=$(xwininfo -id "$id") || fail "the alert went before it was answered"
    w=$(sed -n "s/^ *Width: *//p" <<<"$info")
    h=$(sed -n "s/^ *Height: *//p" <<<"$info")
    echo "alert window $id $w x $h at $(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info"),$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")" >"$artifacts/alert.txt"
    if [[ $1 == first ]]; then
      xdotool mousemove --window "$id" --sync $((w - 100)) $((h - 37)) click 1
    else
      xdotool mousemove --window "$id" --sync $((w - 250)) $((h - 37)) click 1
    fi
  }

  case $case_name in
    link|xdg-open)
      start_first
      before=$(logs)
      ((before == 1)) || fail "the first copy made $before log files"
      if [[ $case_name == link ]]; then
        "$program" "$link" >"$artifacts/second.log" 2>&1 &
        second=$!
      else
        bash "$source/scripts/install-desktop.sh" "$program" >"$artifacts/install.log" 2>&1
        [[ $(xdg-mime query default x-scheme-handler/kavrin) == peltrix.desktop ]] || fail "the handler is not registered"
        grep -q "^MimeType=x-scheme-handler/kavrin;" "$XDG_DATA_HOME/applications/peltrix.desktop" || fail "no MimeType"
        xdg-open "$link" >"$artifacts/second.log" 2>&1 &
        second=$!
      fi
      pids+=("$second")
      ended "$second" 90
      [[ $status == 0 ]] || fail "the second start ended with $status"
      wait_until 60 grep -q "^portal ok eventId=8830021 userId=1 siteId=42" "$artifacts/site_stub.log" ||
        fail "the first copy did not ask the portal"
      after=$(logs)
      ((after == before)) || fail "the second start left a log file ($after)"
      if [[ $case_name == link ]]; then
        # It stopped at the single-instance check: no step after it logged.
        ! grep -q "applicationDidFinishLaunching:" "$artifacts/second.log" || fail "the second start went on"
        grep -q "^application terminate!" "$artifacts/second.log" || fail "the second start did not terminate"
      fi
      kill -0 "$first" || fail "the first copy ended"
      echo "the link reached the first copy; the second ended with 0 and no log file"
      ;;
    close|cancel)
      start_first
      kill -STOP "$first"
      "$program" >"$artifacts/second.log" 2>&1 &
      second=$!
      pids+=("$second")
      if [[ $case_name == close ]]; then
        answer_alert first
        ended "$first" 60
        [[ $status != running ]] || fail "the first copy still runs"
        [[ -n "$(window "$second" login)" ]] || fail "the second copy shows no login window"
        kill -0 "$second" || fail "the second copy ended"
        echo "the stopped copy was closed and the second went on"
      else
        answer_alert second
        ended "$second" 60
        [[ $status == 0 ]] || fail "the second copy ended with $status"
        kill -0 "$first" || fail "the first copy ended"
        echo "the second copy ended with 0; the stopped one stays"
      fi
      ;;
    stale)
      sleep 600 &
      sleeper=$!
      pids+=("$sleeper")
      mkdir -m 0700 -p "$XDG_RUNTIME_DIR/peltrix"
      printf "%s\nsleep\n%s\n" "$sleeper" "$(hostname)" >"$XDG_RUNTIME_DIR/peltrix/instance.lock"
      "$program" >"$artifacts/second.log" 2>&1 &
      second=$!
      pids+=("$second")
      # The alert may come first, or the login window at once.
      read -r _ _ _ _ _ kind <<<"$(window "$second" other login)"
      if [[ "${kind:-}" == other ]]; then
        answer_alert first
      fi
      [[ -n "$(window "$second" login)" ]] || fail "Peltrix shows no login window"
      kill -0 "$sleeper" || fail "the sleep process was signalled"
      echo "the sleep named by the lock survived; Peltrix went on (alert shown: ${id:-no})"
      ;;
    last)
      start_first
      read -r id _ <<<"$(window "$first" login)"
      # openbox closes its active window; the close came once Peltrix ended or the window went.
      closed() { gone "$first" || ! xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; }
      manager_close "$id" closed || fail "openbox did not activate the login window"
      ended "$first" 60
      [[ $status == 0 ]] || fail "Peltrix ended with $status after its last window closed"
      echo "closing the login window ended Peltrix with 0"
      ;;
    minimised)
      start_first
      read -r id _ <<<"$(window "$first" login)"
      viewable() { xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; }
      iconic() { ! viewable; }
      xdotool windowminimize "$id"
      wait_until 60 iconic || fail "openbox did not minimise the login window"
      "$program" >"$artifacts/second.log" 2>&1 &
      second=$!
      pids+=("$second")
      ended "$second" 90
      [[ $status == 0 ]] || fail "the second start ended with $status"
      # Mapped again and the window openbox holds active, neither asked for by the test.
      front() { viewable && [[ "$(xdotool getactivewindow 2>/dev/null)" == "$id" ]]; }
      wait_until 60 front || fail "the minimised login window did not come back in front"
      wait_until 30 painted "$id" || fail "the login window came back unpainted"
      import -window root "$artifacts/restored.png"
      kill -0 "$first" || fail "the first copy ended"
      echo "the second start brought the minimised login window back in front and ended with 0"
      ;;
    *) fail "unknown case $case_name" ;;
  esac
' instance_xvfb_test "$case_name" "$program" "$artifacts" "$here/../.."
