#!/usr/bin/env bash
# start_meeting.sh BUILD [--run DIR] [FORM...]: starts BUILD/app/Peltrix beside the site stub
# (tools/site_stub) into a meeting, with its own home, settings, data, cache and runtime folders
# under DIR/home (DIR is BUILD/run unless --run names another), so a user's own settings and
# credentials stay untouched, and the stub's throwaway CA trusted (PELTRIX_EXTRA_CA_FILE).
# The forms (they combine):
#   (none)                  the stub's launch link, handed on as the last argument, as a
#                           browser does; the user is an attendee
#   'kavrin://...'          that link instead
#   --code CODE             no link: the login window opens, and the stub accepts CODE as the
#                           meeting code for the name typed
#   --server HOST[:PORT]    no stub: the quick-login server setting names HOST (port 443 unless
#                           given), a real service; the login window opens (a CA file the
#                           caller names in PELTRIX_EXTRA_CA_FILE stays trusted)
#   --conference HOST:PORT  the stub's load balancer names that conference server instead of
#                           the engine's in-process local server ("127.0.0.1")
#   --host                  the stub gives the organiser role
#   --presenter             the stub gives the presenter role (for sharing the desktop); with
#                           --host both (role bits 1 and 2)
#   --role BITS             the stub gives exactly that role (1 host, 2 presenter, 8 attendee;
#                           bits as the engine's user record has them), instead of the two above
#   --upload-node HOST:PORT the stub's launch names that upload node ("UploadCtrlServerUrl"), where
#                           the engine would send a document upload; Peltrix itself uploads none
#   --conf XML|FILE         the meeting configuration of the stub's ping answer (<conf>...</conf>,
#                           or a file holding it, as corvane_engine_client --conf takes it)
#   --hold FILE             the stub's portal answers once FILE exists (for tests)
#   --timing                the stub logs the time of each answer (for measurements)
#   --host-code DIGITS      the stub's host password code (for the claim-host dialog)
#   --version-range LOW,HIGH the versions the stub's launch INI accepts ("VersionRange"; by
#                           default any): a Peltrix outside it is asked to update
#   --update-url URL        the update the stub's launch INI names for it ("File1")
#   --log FILE              Peltrix's standard output and error go to FILE, not to this
#                           script's (Peltrix then keeps its log in its Diagnosis folder)
#   --name NAME             the attendee of the stub's launch link (default "Kim"); the name
#                           also picks the stub's range of user IDs, so runs with different
#                           names meeting on one conference server never share an ID
# DIR holds site_stub.log (the stub's request log), stub.env (shell assignments of http, tls, ca
# and link), peltrix.pid while Peltrix runs, and screenshot.png, all its user's alone (DIR 0700,
# files 0600); .run.lock keeps a second start in the same DIR out (it exits 3 and touches
# nothing; scripts/run_folder_lock.sh). Test switch: with
# PELTRIX_TEST_STATE_DIR set, Peltrix writes its attendee data to that folder's <DIR's name>.json. Without a display it starts an
# Xvfb of its own (1440 x 900) with openbox and, once the meeting window shows, writes
# DIR/screenshot.png. It ends with Peltrix's exit status and stops what it started.
set -euo pipefail
# What this start writes (the stub's log and files, the settings, Peltrix's output) and what it
# starts writes is its user's alone.
umask 077
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/run_folder_lock.sh
. "$root/scripts/run_folder_lock.sh"
# shellcheck source=tests/support/wait_until.sh
. "$root/tests/support/wait_until.sh"
# shellcheck source=tests/e2e/support/shown_windows.sh
. "$root/tests/e2e/support/shown_windows.sh"
usage() {
  echo "usage: start_meeting.sh BUILD [--run DIR] [--code CODE] [--server HOST[:PORT]]" \
    "[--conference HOST:PORT] [--host] [--presenter] [--role BITS] [--upload-node HOST:PORT] [--conf XML|FILE]" \
    "[--version-range LOW,HIGH] [--update-url URL] [--log FILE] [--name NAME] ['kavrin://...']" >&2
  exit 2
}
(($# >= 1)) || usage
build=$(cd "$1" && pwd)
shift
program=$build/app/Peltrix
[[ -x "$program" ]] || { echo "start_meeting.sh: no program $program" >&2; exit 1; }

run=$build/run link="" code="" server="" conference="" role=8 name=Kim hold="" timing="" conf="" upload_node="" log=""
version_range="" range_given="" update_url=""
while (($#)); do
  case $1 in
    --run) (($# >= 2)) || usage; run=$2; shift 2 ;;
    --code) (($# >= 2)) || usage; code=$2; shift 2 ;;
    --server) (($# >= 2)) || usage; server=$2; shift 2 ;;
    --conference) (($# >= 2)) || usage; conference=$2; shift 2 ;;
    --name) (($# >= 2)) || usage; name=$2; shift 2 ;;
    --hold) (($# >= 2)) || usage; hold=$2; shift 2 ;;
    --timing) timing=1; shift ;;
    --host-code) (($# >= 2)) || usage; host_code=$2; shift 2 ;;
    --host) role=$(( (role == 8 ? 0 : role) | 1 )); shift ;;
    --presenter) role=$(( (role == 8 ? 0 : role) | 2 )); shift ;;
    --role) (($# >= 2)) && [[ "$2" =~ ^[0-9]+$ ]] || usage; role=$2; shift 2 ;;
    --upload-node) (($# >= 2)) || usage; upload_node=$2; shift 2 ;;
    --conf) (($# >= 2)) || usage; conf=$2; shift 2 ;;
    --log) (($# >= 2)) || usage; log=$2; shift 2 ;;
    --version-range) (($# >= 2)) || usage; version_range=$2 range_given=1; shift 2 ;;
    --update-url) (($# >= 2)) || usage; update_url=$2; shift 2 ;;
    kavrin://*) link=$1; shift ;;
    *) echo "start_meeting.sh: unknown argument $1" >&2; usage ;;
  esac
done
if [[ -n "$server" ]]; then
  host=${server%:*} port=443
  [[ "$server" != *:* ]] || port=${server##*:}
  # A host name or IPv4 address only: the value goes into the settings file as it is.
  [[ "$host" =~ ^[A-Za-z0-9._-]+$ && "$port" =~ ^[0-9]+$ ]] || { echo "start_meeting.sh: bad server $server" >&2; exit 2; }
fi
# Versions of up to four numbers, as the launch's version check reads them.
if [[ -n "$range_given" && ! "$version_range" =~ ^[0-9]+(\.[0-9]+){0,3},[0-9]+(\.[0-9]+){0,3}$ ]]; then
  echo "start_meeting.sh: bad version range $version_range (LOW,HIGH, e.g. 9.0.0.0,9.9.0.0)" >&2
  exit 2
fi
if [[ -n "$conference" && ! "$conference" =~ ^[^:]+:[0-9]+$ ]]; then
  echo "start_meeting.sh: bad conference server $conference (HOST:PORT)" >&2
  exit 2
fi
# A configuration file named relative to the caller's folder, wherever the stub starts.
[[ -z "$conf" || "$conf" == \<* || ! -f "$conf" ]] || conf=$(cd "$(dirname "$conf")" && pwd)/$(basename "$conf")
mkdir -p "$run"
run=$(cd "$run" && pwd)
hold_run_folder "$run"
# Private, as the program keeps its own: what is here names the participant and the meeting,
# and a folder an earlier start left open to others closes too.
chmod 0700 "$run"
home=$run/home
if [[ -n "${PELTRIX_TEST_STATE_DIR:-}" ]]; then
  PELTRIX_TEST_STATE_FILE=$PELTRIX_TEST_STATE_DIR/$(basename "$run").json
  export PELTRIX_TEST_STATE_FILE
fi
rm -f "$run/stub.env" "$run/site_stub.log" "$run/screenshot.png"  # nothing of an earlier run

dir=$(mktemp -d)
pids=()
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$dir" "$run/peltrix.pid"
}
trap cleanup EXIT
trap "exit 130" INT TERM

# The run's own folders; the runtime folder holds the one-copy-per-user lock, so a run never meets
# a copy the user has running.
# The display's credentials and the sound server stay found after the folders move.
if [[ -z "${XAUTHORITY:-}" && -f "${HOME:-/nonexistent}/.Xauthority" ]]; then
  export XAUTHORITY=$HOME/.Xauthority
fi
if [[ -z "${PULSE_SERVER:-}" && -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]]; then
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
fi
mkdir -p "$home/.config/Peltrix" "$home/.local/share" "$home/.cache"
# The runtime folder lasts one start, as a session's lasts one login: the run folder's lock shows
# that no copy of an earlier start still runs, and the one-copy lock that a killed copy left would
# name a process id the system may since have given to another program, even another Peltrix,
# whose alert would then hold this start.
rm -rf "$home/run"
mkdir -p "$home/run"
chmod 0700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/run

# set_server HOST PORT: the quick-login server setting, keeping the run's other settings.
set_server() {
  local conf=$XDG_CONFIG_HOME/Peltrix/Peltrix.conf
  if [[ ! -f "$conf" ]] || ! grep -q '^\[General\]' "$conf"; then
    printf "[General]\n" >>"$conf"
  fi
  sed -i -e '/^ServerIP=/d' -e '/^ServerPort=/d' "$conf"
  sed -i "0,/^\[General\]/s//[General]\nServerIP=$1\nServerPort=$2/" "$conf"
}

if [[ -n "$server" ]]; then
  set_server "$host" "$port"
  echo "Quick login on https://$host:$port; the login window opens."
else
  # The stub prints its HTTP port, "tls=PORT", "ca=FILE" and "link=LINK" before its request log.
  sum=$(printf %s "$name" | cksum)
  stub_args=(--dir "$home/stub" --role "$role" --name "$name" --user-id-base $((5000000000 + ${sum%% *} % 1000000 * 100)))
  [[ -z "$conference" ]] || stub_args+=(--conference "$conference")
  [[ -z "$code" ]] || stub_args+=(--meeting-code "$code")
  [[ -z "$hold" ]] || stub_args+=(--hold "$hold")
  [[ -z "$timing" ]] || stub_args+=(--timing)
  [[ -z "${host_code:-}" ]] || stub_args+=(--host-code "$host_code")
  [[ -z "$conf" ]] || stub_args+=(--conf "$conf")
  [[ -z "$upload_node" ]] || stub_args+=(--upload-node "$upload_node")
  [[ -z "$range_given" ]] || stub_args+=(--version-range "$version_range")
  [[ -z "$update_url" ]] || stub_args+=(--update-url "$update_url")
  mkdir -p "$home/stub"
  python3 "$root/tools/site_stub/site_stub.py" "${stub_args[@]}" >"$run/site_stub.log" 2>&1 &
  pids+=($!)
  stub_ready() { grep -q "^link=" "$run/site_stub.log" || ! kill -0 "${pids[0]}" 2>/dev/null; }
  wait_until 60 stub_ready || true
  http=$(head -1 "$run/site_stub.log")
  tls=$(sed -n "s/^tls=//p" "$run/site_stub.log")
  ca=$(sed -n "s/^ca=//p" "$run/site_stub.log")
  stub_link=$(sed -n "s/^link=//p" "$run/site_stub.log")
  if [[ -z "$tls" || -z "$ca" || -z "$stub_link" ]]; then
    cat "$run/site_stub.log" >&2
    echo "start_meeting.sh: the site stub did not start" >&2
    exit 1
  fi
  printf "http=%s\ntls=%s\nca=%q\nlink=%q\n" "$http" "$tls" "$ca" "$stub_link" >"$run/stub.env"
  set_server localhost "$tls"
  export PELTRIX_EXTRA_CA_FILE=$ca
  if [[ -n "$code" ]]; then
    echo "Site stub on https://localhost:$tls (requests in $run/site_stub.log); meeting code $code."
  elif [[ -z "$link" ]]; then
    link=$stub_link
    echo "Site stub on https://localhost:$tls (requests in $run/site_stub.log); joining from its launch link."
  fi
fi
args=()
[[ -z "$link" ]] || args+=("$link")
# start_program: Peltrix in the background, its output where --log says.
start_program() {
  if [[ -n "$log" ]]; then
    "$program" "${args[@]}" >"$log" 2>&1 &
  else
    "$program" "${args[@]}" &
  fi
}
# ended RV: Peltrix's end, told where its output went when that is not here and it failed.
ended() {
  if [[ -n "$log" && "$1" != 0 ]]; then
    echo "Peltrix ended with status $1; its output is in $log." >&2
  fi
  exit "$1"
}

if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
  export QT_QPA_PLATFORM=xcb  # X11 first
fi
if [[ -n "${DISPLAY:-}" ]]; then
  start_program
  app=$!
  pids+=("$app")
  echo "$app" >"$run/peltrix.pid"
  rv=0
  wait "$app" || rv=$?
  ended "$rv"
fi

echo "No display: starting Peltrix on an Xvfb of its own; $run/screenshot.png shows the meeting window."
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1440x900x24 +extension GLX -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
read -r -t 30 number <"$dir/display"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
xtest_keyboard_first  # before openbox (tests/support/wait_until.sh)
# A window mapped while openbox is still taking over the screen can stay unmapped: start Peltrix
# once openbox runs its start-up command, which it does when it manages the screen.
openbox --sm-disable --startup "touch $dir/wm-ready" >/dev/null 2>&1 &
pids+=($!)
wait_until 60 test -e "$dir/wm-ready" || true
start_program
app=$!
pids+=("$app")
echo "$app" >"$run/peltrix.pid"
# The meeting window is the program's shown window 1290 points wide; without a link (the login
# window waits for typing) the whole screen is taken after a few seconds instead.
window=""
for _ in $(seq 600); do
  [[ -n "$link" ]] || { sleep 5; break; }
  for id in $(shown_windows "$app" || true); do
    w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p") || continue
    if [[ "$w" == 1290 || "$w" == 1291 ]]; then
      window=$id
    fi
  done
  [[ -z "$window" ]] || break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if [[ -n "$window" ]]; then
  sleep 6  # the join banner shows for 3 s once the join has settled, then fades
  # The window's contents cut from the screen (a window's own picture can come out black), where
  # xwininfo puts them: xdotool getwindowgeometry counts the offset in the frame twice.
  info=$(xwininfo -id "$window")
  at() { sed -n "s/^ *$1: *//p" <<<"$info"; }
  import -window root "$dir/screen.png"
  convert "$dir/screen.png" -crop "$(at Width)x$(at Height)+$(at "Absolute upper-left X")+$(at "Absolute upper-left Y")" \
    +repage "$run/screenshot.png"
else
  import -window root "$run/screenshot.png"
fi
echo "Screenshot written to $run/screenshot.png. Peltrix runs on display $DISPLAY; Ctrl-C ends it."
rv=0
wait "$app" || rv=$?
ended "$rv"
