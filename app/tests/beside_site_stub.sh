# shellcheck shell=bash
# Sourced by the program tests inside their X server (bash; the caller defines fail). It brings
# wait_until and the picture helpers of tests/support/wait_until.sh with it.
# shellcheck source=tests/support/wait_until.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/wait_until.sh"
#
# start_site_stub <source folder> <artifacts folder> <home> [stub option...]: starts
# tools/site_stub with its folder in the home, the options after the home (--conference ...) and
# its log in the artifacts folder, waits for its ports, and sets stub (its pid), http (the
# portal's port), tls (the quick-login port) and ca (its throwaway CA file).
start_site_stub() {
  local source=$1 artifacts=$2 home=$3
  shift 3
  mkdir -p "$home/stub"
  # Emptied here, not by the background start's redirection, which may come after the first look
  # and leave an earlier run's ports to be read.
  : >"$artifacts/site_stub.log"
  python3 "$source/tools/site_stub/site_stub.py" --dir "$home/stub" "$@" >"$artifacts/site_stub.log" 2>&1 &
  stub=$!
  stub_log=$artifacts/site_stub.log
  wait_until 60 stub_listens || fail "the site stub did not start: $(cat "$stub_log")"
  http=$(head -1 "$artifacts/site_stub.log")
  tls=$(sed -n "s/^tls=//p" "$artifacts/site_stub.log")
  ca=$(sed -n "s/^ca=//p" "$artifacts/site_stub.log")
  [[ -n "$http" && -n "$tls" && -n "$ca" ]] || fail "the site stub did not start"
}

stub_listens() {
  grep -q "^ca=" "$stub_log" && return 0
  kill -0 "$stub" 2>/dev/null || fail "the site stub ended early: $(cat "$stub_log")"
  return 1
}

# use_home <home>: Peltrix's settings (the server setting on the stub's quick-login port), data,
# cache and runtime folders all in the home, and the stub's CA trusted, for this shell and what
# it starts. The runtime folder holds the one-copy-per-user lock, so tests that run at the same
# time never meet through it.
use_home() {
  local home=$1
  mkdir -p "$home/.config/Peltrix" "$home/.local/share" "$home/.cache"
  mkdir -p "$home/run"
  chmod 0700 "$home/run"
  printf "[General]\nServerIP=localhost\nServerPort=%s\n" "$tls" >"$home/.config/Peltrix/Peltrix.conf"
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
  export XDG_RUNTIME_DIR=$home/run PELTRIX_EXTRA_CA_FILE=$ca
}

# join_by_link <program> <log file>: starts the program with a launch link ("kavrin://" and the
# link's code, as a browser hands it on) through the stub's portal into meeting 8830021 with the
# meeting code 8899, its output in the log file, and sets pid.
join_by_link() {
  local code
  code=$(printf "api=http://127.0.0.1:%s/portal/ok\nevtID=8830021\nuserID=5000000031\nsiteID=42\nupdateRoot=\nproductName=meet\nproductLang=zh_CN\n" "$http" | od -An -tx1 -v | tr -d " \n")
  "$1" "kavrin://$code-$(printf 8899 | od -An -tx1 -v | tr -d " \n")" >"$2" 2>&1 &
  pid=$!
}

# shown_window <width...>: sets window, X, Y, W and H (its client area on the screen; xdotool
# getwindowgeometry counts the offset in the window manager's frame twice) from the shown window
# of the program (pid) that has one of these widths; answers 1 while there is none.
# shellcheck disable=SC2034  # the window's place is the caller's
shown_window() {
  local id info w want
  window="" X=0 Y=0 W=0 H=0
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    w=$(sed -n "s/^ *Width: *//p" <<<"$info")
    for want in "$@"; do
      ((w == want)) || continue
      window=$id W=$w
      X=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
      Y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
      H=$(sed -n "s/^ *Height: *//p" <<<"$info")
    done
  done
  [[ -n "$window" ]]
}

# shown_alive <log file> <width...>: shown_window, and the caller's fail with the log's end once
# the program has ended.
shown_alive() {
  local log=$1
  shift
  shown_window "$@" && return 0
  kill -0 "$pid" 2>/dev/null || fail "Peltrix ended early: $(tail -5 "$log")"
  return 1
}

# meeting_window <log file>: waits for the meeting window (1290 or 1291 wide) and sets window, X,
# Y, W and H; the log's end tells why when none comes.
meeting_window() { wait_until 120 shown_alive "$1" 1290 1291 || fail "no meeting window: $(tail -5 "$1")"; }
