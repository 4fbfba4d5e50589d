#!/usr/bin/env bash
# milestone_xvfb_test.sh <step> <build folder> <artifacts folder> <golden folder> <meeting server>
# <room client>:
# the road from
# launch to leaving, driven with xdotool on an Xvfb of its own (1440 x 900) with openbox, each
# Peltrix started by scripts/start_meeting.sh against the build with its own home, settings,
# data and runtime folders. Steps:
#   link     the stub's launch link: the login window with its joining overlay (the stub holds
#            the portal's answer until the picture matches; the wheel masked), then the meeting
#            window, found by its title, matches its golden, and the login window is gone; the
#            attendee list holds the user alone, "Kim (我)", on the engine's local server
#   leave    the meeting window closed by openbox (alt+F4): the leave panel (golden), Return, the
#            leaving overlay; the process ends with 0 (the time it took is printed), the run's log
#            holds the two termination lines and no stack file exists
#   code     the login form: a name, Tab and the stub's meeting code typed, "快速入会" clicked;
#            the meeting window follows
#   server   the server setting names a closed port: the login view's settings button opens the
#            server address panel, the stub's host and port entered and confirmed, then the code;
#            the meeting window follows
#   forward  with Peltrix at its login window, xdg-open on the stub's link (the desktop file
#            installed in the run's data folder) joins the running copy; the second process ends
#            with 0
#   entry_keys  the keyboard and the server settings of a newcomer: the server address panel takes
#            a pasted URL as its host (stored without scheme and path), refuses port 0 with its
#            warning, and "恢复默认" then "取消" stores nothing; the login window takes the name
#            typed without a click, Tab, the code and Return join; in the meeting Ctrl-Q asks to
#            leave (the leave panel) and Return leaves; the attendee state file lists the name;
#            the program's folders are 0700 and its files 0600, and the meeting code is in no file
#   locked   a room client hosts the meeting on the test conference server and locks it: the
#            link's join is refused, its alert closed with Return; the login form offers
#            "重新入会", and once the host unlocks, one click on it joins the meeting
#   host     the organiser (--host) on the test conference server: alt+F4 gives the
#            end-meeting panel (golden), end for all is chosen and confirmed; the engine's leave
#            carries the flag and the process ends with 0
# With PELTRIX_UPDATE_GOLDENS=1 the pictures become the references instead. Every wait is for a
# state, with a deadline (tests/support/wait_until.sh) that the ctest TIMEOUT stays above.
set -euo pipefail
step=$1
build=$2
artifacts=$3/$step
golden=$4
server=${5:-}
room_client=${6:-}
rm -rf "$artifacts"
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  step=$1 build=$2 artifacts=$3 source=$4 golden=$5 server=$6 room_client=$7
  # wait_until and the pictures (tests/support/wait_until.sh) come with the site stub'"'"'s helpers;
  # the functions of this test below replace theirs of the same name.
  . "$source/app/tests/beside_site_stub.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  work=$(mktemp -d)
  pids=()
  # The runs'"'"' own logs go to the artifacts folder at the end.
  keep_logs() {
    for f in "$work"/*/home/.local/share/Peltrix/Diagnosis/app-*.log; do
      [[ -f "$f" ]] && cp "$f" "$artifacts/$(basename "$(dirname "$(dirname "$(dirname "$(dirname "$(dirname "$(dirname "$f")")")")")")")-app.log"
    done
    for f in "$work"/*/site_stub.log; do
      [[ -f "$f" ]] && cp "$f" "$artifacts/$(basename "$(dirname "$f")")-site_stub.log"
    done
    return 0
  }
  trap "kill \${pids[*]} 2>/dev/null || true; keep_logs; rm -rf \"\$work\"" EXIT
  fail() {
    echo "FAIL: $*"
    for f in "$artifacts"/*.log "$work"/*/home/.local/share/Peltrix/Diagnosis/app-*.log; do
      [[ -f "$f" ]] && { echo "== $f"; tail -15 "$f"; }
    done
    exit 1
  }

  # start <run name> <form...>: scripts/start_meeting.sh in the background with the run folder
  # $work/<name>; sets run, starter (its pid) and pid (Peltrix).
  start() {
    run=$work/$1
    shift
    "$source/scripts/start_meeting.sh" "$build" --run "$run" "$@" >"$artifacts/start-$(basename "$run").log" 2>&1 &
    starter=$!
    pids+=("$starter")
    pid=""
    wait_until 60 started || fail "Peltrix did not start"
    pid=$(cat "$run/peltrix.pid")
    # shellcheck disable=SC1091
    [[ ! -f "$run/stub.env" ]] || . "$run/stub.env"
  }
  started() {
    [[ ! -s "$run/peltrix.pid" ]] || return 0
    kill -0 "$starter" 2>/dev/null || fail "start_meeting.sh ended early"
    return 1
  }
  # named <title regex>: the shown windows of Peltrix with that title. The title is the one the
  # window manager shows: xdotool search --name reads WM_NAME alone, which Qt leaves empty on a
  # window with no title of its own (the name of the program stands in _NET_WM_NAME). Status 2
  # when the windows could not be read.
  named() {
    local id ids
    ids=$(shown_windows "$pid") || return 2
    for id in $ids; do
      if [[ "$(xdotool getwindowname "$id" 2>/dev/null)" =~ $1 ]]; then echo "$id"; fi
    done
  }
  # shown_titled <title regex> <width test>: the shown window of Peltrix with that title whose
  # width passes the test (an arithmetic expression of W); sets win, X, Y, W, H (the client area
  # on the screen). The login window is titled "Peltrix", the meeting window "会议名称：…", the
  # panels "Peltrix".
  shown_titled() {
    win=""
    for id in $(named "$1"); do
      info=$(xwininfo -id "$id" 2>/dev/null) || continue
      W=$(sed -n "s/^ *Width: *//p" <<<"$info")
      (($2)) || continue
      H=$(sed -n "s/^ *Height: *//p" <<<"$info")
      X=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
      Y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
      win=$id
      return 0
    done
    kill -0 "$pid" 2>/dev/null || fail "Peltrix ended while waiting for a window titled $1"
    return 1
  }
  login_window() { wait_until 90 shown_titled "^Peltrix$" "W == 1008" || fail "no login window"; }
  meeting_window() { wait_until 120 shown_titled "^会议名称" "W == 1290 || W == 1291" || fail "no meeting window"; }
  # panel: the shown window titled "Peltrix" that is not the login window; sets win, X, Y, W, H.
  panel_shown() { shown_titled "^Peltrix$" "W > 200 && W < 1000"; }
  panel() { wait_until 60 panel_shown || fail "no panel window"; }
  # shot <name>: the current window (X Y W H) cut from the screen; settled and matches
  # (tests/support/wait_until.sh) compare it with its golden.
  shot() {
    import -window root "$work/screen.png" &&
      convert "$work/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$artifacts/$1.png"
  }
  # mean <picture>: its mean brightness, 0 to 100.
  mean() { convert "$1" -colorspace Gray -format "%[fx:int(100*mean)]" info:; }
  gone() { ! kill -0 "$1" 2>/dev/null; }
  # ended <pid> <seconds>: status is its exit status, or "running" after the seconds.
  ended() {
    status=running
    wait_until "$2" gone "$1" || return 0
    status=0
    wait "$1" || status=$?
  }
  click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }
  # The login form at the login window scale 0.7 (window coordinates): the name field at row
  # 368, the meeting-password field at 416, "快速入会" at 465, all centred at 504; the
  # settings button at the top right.
  type_login() {
    click 504 368
    xdotool type --delay 50 "$1"
    xdotool key Tab
    xdotool type --delay 50 "$2"
    click 504 465
  }
  joined() {
    meeting_window
    echo "meeting window $win ($W x $H)"
    grep -q "^quickLogin username=$1 pCode=$2" "$run/site_stub.log" || fail "no quick login for $1 with $2"
    ids=$(named "^Peltrix$") || fail "the windows of Peltrix could not be read"
    for id in $ids; do
      w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p") || continue
      [[ "$w" != 1008 ]] || fail "the login window is still shown beside the meeting window"
    done
  }
  diagnosis() { echo "$run/home/.local/share/Peltrix/Diagnosis"; }
  # rows: the attendee rows of the state file as "name|role|hand" joined by ";", then the count.
  rows() {
    python3 "$source/tests/e2e/attendee_rows.py" "$work/a.json"
  }
  lists_alone() { [[ "$(rows 2>/dev/null || true)" == "Kim|(我)|hidden (1)" ]]; }
  # close_meeting: openbox closes the meeting window (alt+F4), which it does to its active
  # window, and the panel shows with the focus that the Return that follows needs.
  close_meeting() {
    meeting_window
    manager_close "$win" panel_shown || fail "openbox did not activate the meeting window"
    panel
    wait_until 30 focused "$win" || fail "the panel did not take the focus"
  }

  case $step in
    link)
      PELTRIX_TEST_STATE_FILE=$work/a.json start a --hold "$work/release"
      login_window
      wait_until 60 grep -q "^portal ok" "$run/site_stub.log" || fail "the link did not reach the portal"
      # The overlay is up while the portal is asked; the wheel turns at its centre.
      settled 60 joining "468,310 540,388"
      touch "$work/release"
      joined Kim 8899
      settled 60 meeting_window
      # The local server'"'"'s roster is the user alone: the state file'"'"'s rows of the list.
      wait_until 60 lists_alone || fail "the list shows $(rows || true), not the user alone"
      ;;
    leave)
      start a
      meeting_window
      settled 60 meeting_window
      bright=$(mean "$artifacts/meeting_window.png")
      read -r MX MY MW MH <<<"$X $Y $W $H"
      close_meeting
      settled 30 leave_panel
      xdotool key Return
      begun=$(date +%s%N)
      # The overlay darkens the whole window, which keeps its place but loses its title; shots
      # until one shows it (it stays 0.5 s and more).
      read -r X Y W H <<<"$MX $MY $MW $MH"
      dark() { shot leaving 2>/dev/null && (($(mean "$artifacts/leaving.png") < bright / 2)); }
      wait_until 30 dark || fail "no leaving overlay"
      # A sanitizer build on a loaded machine can take long to end: the time is printed, and
      # only a run that never ends fails.
      ended "$starter" 90
      echo "close confirmed -> exit: $((($(date +%s%N) - begun) / 1000000)) ms"
      [[ $status == 0 ]] || fail "Peltrix ended with $status"
      log=$(ls "$(diagnosis)"/app-*.log)
      grep -q "^invoke Terminate Applictaion!" "$log" || fail "no termination request in the log"
      grep -q "^application terminate!" "$log" || fail "no termination in the log"
      grep -q "CorvaneImpl::Leave: bClosed=0" "$log" || fail "the engine did not leave"
      stacks=$(find "$(diagnosis)" -name "*stack*" | wc -l)
      ((stacks == 0)) || fail "stack files were written"
      ;;
    code)
      start a --code 4321
      login_window
      type_login "Ann Lee" 4321
      joined "Ann Lee" 4321
      ;;
    server)
      # The stub runs beside a run whose server setting names a closed port.
      start_site_stub "$source" "$artifacts" "$work"
      pids+=("$stub")
      export PELTRIX_EXTRA_CA_FILE=$ca
      start a --server 127.0.0.1:9
      login_window
      click 936 72
      panel
      # The address field at panel row 99, the port field at 147, "确定" at (380, 229).
      click 295 99
      xdotool key ctrl+a type --delay 30 localhost
      click 295 147
      xdotool key ctrl+a type --delay 30 "$tls"
      shot server_panel
      click 380 229
      # The program stores the settings after the confirmation has been handled.
      wait_until 60 grep -q "^ServerPort=$tls" "$run/home/.config/Peltrix/Peltrix.conf" || fail "the port was not stored"
      login_window
      type_login Ben 8899
      meeting_window
      grep -q "^quickLogin username=Ben pCode=8899" "$artifacts/site_stub.log" || fail "the quick login did not reach the stub"
      ;;
    forward)
      start a --code 8899
      login_window
      export HOME=$run/home XDG_CONFIG_HOME=$run/home/.config XDG_DATA_HOME=$run/home/.local/share
      export XDG_CACHE_HOME=$run/home/.cache XDG_RUNTIME_DIR=$run/home/run
      bash "$source/scripts/install-desktop.sh" "$build/app/Peltrix" >"$artifacts/install.log" 2>&1
      [[ $(xdg-mime query default x-scheme-handler/kavrin) == peltrix.desktop ]] || fail "the handler is not registered"
      xdg-open "$link" >"$artifacts/xdg-open.log" 2>&1 &
      second=$!
      pids+=("$second")
      ended "$second" 90
      [[ $status == 0 ]] || fail "xdg-open ended with $status"
      joined Kim 8899
      kill -0 "$pid" || fail "the running copy ended"
      ;;
    host)
      printf "log\n" >"$work/script"
      "$server" --bind 127.0.0.2 --meeting 8830021 --script "$work/script" >"$work/server.out" 2>"$artifacts/server.log" &
      pids+=($!)
      wait_until 60 grep -q "^listening " "$work/server.out" || fail "the conference server did not start"
      address=$(sed -n "s/^listening //p" "$work/server.out")
      start a --host --conference "$address"
      meeting_window
      settled 60 meeting_window_host  # the organiser'"'"'s tool bar
      close_meeting
      settled 30 end_meeting_panel
      # The radio button "确认结束会议" (end for all), then "确定".
      click 69 142
      click 380 237
      ended "$starter" 90
      [[ $status == 0 ]] || fail "Peltrix ended with $status"
      grep -q "CorvaneImpl::Leave: bClosed=1" "$(diagnosis)"/app-*.log || fail "the engine did not end the meeting"
      ;;
    entry_keys)
      conf_file() { echo "$run/home/.config/Peltrix/Peltrix.conf"; }
      PELTRIX_TEST_STATE_FILE=$work/a.json start a --code 8642097
      login_window
      read -r LX LY LW LH <<<"$X $Y $W $H"
      # The server panel from the login view'"'"'s settings button: a URL pasted as the address.
      click 936 72
      panel
      click 295 99
      xdotool key ctrl+a type --delay 30 "https://localhost/join"
      click 295 147
      xdotool key ctrl+a type --delay 30 "$tls"
      shot entry_keys_server_url
      click 380 229
      wait_until 60 grep -q "^ServerIP=localhost$" "$(conf_file)" || fail "the address was not stored as its host"
      grep -q "^ServerPort=$tls$" "$(conf_file)" || fail "the port was not stored"
      # Port 0 is refused with its warning; restore then cancel stores nothing.
      read -r X Y W H <<<"$LX $LY $LW $LH"
      click 936 72
      panel
      click 295 147
      xdotool key ctrl+a type --delay 30 0
      click 380 229
      sleep 0.5  # the warning banner fades in
      shot entry_keys_port_zero
      panel  # still open
      cp "$(conf_file)" "$work/conf.before"
      click 120 229
      click 250 229
      wait_until 30 test -z "$(named "^Peltrix$" | while read -r id; do xwininfo -id "$id" | sed -n "s/^ *Width: *//p"; done | grep -vx 1008)" ||
        fail "the panel did not close on cancel"
      cmp -s "$work/conf.before" "$(conf_file)" || fail "restore then cancel changed the settings"
      # The login window types without a click: the name, Tab, the code, Return.
      login_window
      wait_until 30 focused "$win" || fail "the login window did not take the focus"
      xdotool type --delay 50 "Ann"
      xdotool key Tab
      xdotool type --delay 50 8642097
      shot entry_keys_login_typed
      xdotool key Return
      joined Ann 8642097
      wait_until 60 grep -q "Ann" "$work/a.json" || fail "the state file does not list Ann"
      # Ctrl-Q in the meeting asks to leave; Return leaves.
      wait_until 30 focused "$win" || fail "the meeting window did not take the focus"
      xdotool key ctrl+q
      panel
      shot entry_keys_quit_panel
      wait_until 30 focused "$win" || fail "the leave panel did not take the focus"
      xdotool key Return
      ended "$starter" 90
      [[ $status == 0 ]] || fail "Peltrix ended with $status"
      # What is stored, and who may read it.
      data=$run/home/.local/share/Peltrix
      stat -c "%a %n" "$(dirname "$(conf_file)")" "$(conf_file)" "$data" "$data/Diagnosis" "$data"/Diagnosis/* |
        sed "s|$run/home/||" | tee "$artifacts/entry_keys_stat.txt"
      loose=$(find "$(dirname "$(conf_file)")" "$data" \( -type d ! -perm 700 \) -o \( -type f ! -perm 600 \) | head -5)
      [[ -z "$loose" ]] || fail "readable by others: $loose"
      if grep -rl "8642097" "$(dirname "$(conf_file)")" "$data" 2>/dev/null | grep -q .; then
        fail "the meeting code is in a file: $(grep -rl 8642097 "$(dirname "$(conf_file)")" "$data" | head -3)"
      fi
      ;;
    locked)
      # The host (a room client) locks the meeting: the link'"'"'s join is refused with
      # "会议被主持人锁定"; the form then offers "重新入会", which after the unlock joins in one press.
      "$server" --bind 127.0.0.2 --meeting 8830021 >"$work/server.out" 2>"$artifacts/server.log" &
      pids+=($!)
      wait_until 60 grep -q "^listening " "$work/server.out" || fail "the conference server did not start"
      address=$(sed -n "s/^listening //p" "$work/server.out")
      mkfifo "$work/host.in"
      "$room_client" <"$work/host.in" >"$work/host.out" 2>"$artifacts/host.err" &
      pids+=($!)
      exec 3>"$work/host.in"
      said() { grep -q "^$1" "$work/host.out"; }
      echo "join $address 8830021 7000001 Host 1" >&3
      wait_until 60 said "ev join 0 " || fail "the host did not join: $(tail -5 "$work/host.out")"
      echo "lock 1" >&3
      wait_until 30 said "ev lock 1" || fail "the host could not lock the meeting"
      start a --conference "$address"
      # The refusal: its alert (a panel-sized window) says why; Return closes it.
      panel
      shot locked_refusal
      wait_until 30 focused "$win" || fail "the refusal did not take the focus"
      xdotool key Return
      wait_until 30 test -z "$(named "^Peltrix$" | while read -r id; do xwininfo -id "$id" | sed -n "s/^ *Width: *//p"; done | grep -vx 1008)" ||
        fail "the refusal did not close"
      login_window
      echo "lock 0" >&3
      wait_until 30 said "ev lock 0" || fail "the host could not unlock the meeting: $(tail -5 "$work/host.out")"
      # "重新入会" below "快速入会" (465) at the login window scale 0.7, once the form has faded
      # in: its outline and text are the bright pixels there.
      offered() {
        shot locked_rejoin_offered &&
          (($(convert "$artifacts/locked_rejoin_offered.png" -crop 252x30+378+494 +repage -colorspace Gray \
            -threshold 70% -format "%[fx:round(mean*w*h)]" info:) > 300))
      }
      wait_until 30 offered || fail "the form does not offer 重新入会"
      click 504 509
      joined Kim 8899
      ;;
    *) fail "no step $step" ;;
  esac
  echo "step $step done; pictures in $artifacts"
' milestone_xvfb_test "$step" "$build" "$artifacts" "$here/../.." "$golden" "$server" "$room_client"
