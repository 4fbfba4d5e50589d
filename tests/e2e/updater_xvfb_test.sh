#!/usr/bin/env bash
# updater_xvfb_test.sh <build folder> <artifacts folder>: the update of a bundle, whole, on an
# Xvfb of its own with openbox. An old bundle (4.3.0.0, scripts/make_bundle.sh) in a scratch
# home, an update (4.4.0.0 with a marker file) signed by a key made here (scripts/make_update.sh),
# served by nginx over TLS behind the cut relay (updater/tests/cut_relay.py), and the site stub
# naming it with --version-range 4.4,4.9 --update-url. Peltrix from the old bundle takes the
# stub's link, the engine reports the upgrade, the shell hands over to the updater and quits; the
# relay cuts the download at 40 % ("错误码：0"), "开始" is clicked and nginx logs the resumed
# Range; the new bundle's Peltrix runs with its login window, the updater has ended, and the
# installed tree is the archive's, file by file. The updater's window is shot while it
# downloads and after the cut (artifacts updater-progress.png, updater-dropped.png). Every wait
# is for a state, with a deadline (tests/support/wait_until.sh) under the ctest TIMEOUT.
# With UPDATER_MEASURE_RESTART=1 it also prints the seconds from the new Peltrix's start (the
# install's end) to its login window being seen, beside a plain start of the same bundle.
set -euo pipefail
build=$(cd "$1" && pwd)
artifacts=$2
rm -rf "$artifacts"
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 artifacts=$2 source=$3
  . "$source/app/tests/beside_site_stub.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  work=$(mktemp -d)
  home=$work/home
  pids=()
  trap "kill \${pids[*]} 2>/dev/null || true; cp \"\$home\"/.local/share/Peltrix/Diagnosis/*.log \"\$artifacts\"/ 2>/dev/null || true; rm -rf \"\$work\"" EXIT
  fail() {
    echo "FAIL: $*"
    for f in "$home"/.local/share/Peltrix/Diagnosis/update-*.log "$work"/nginx/error.log; do
      [[ -f "$f" ]] && { echo "== $f"; tail -15 "$f"; }
    done
    exit 1
  }
  gone() { ! kill -0 "$1" 2>/dev/null; }
  free_port() { python3 -c "import socket; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); print(s.getsockname()[1])"; }

  # The bundles and the signed update.
  mkdir -p "$home/opt" "$work/new" "$work/nginx/www"
  openssl genpkey -algorithm ed25519 -out "$work/key.pem" 2>/dev/null
  openssl pkey -in "$work/key.pem" -pubout -out "$work/key.pub.pem"
  "$source/scripts/make_bundle.sh" --version 4.3.0.0 "$build" "$home/opt/Peltrix.app"
  "$source/scripts/make_bundle.sh" --version 4.4.0.0 "$build" "$work/new/Peltrix.app"
  echo 4.4.0.0 >"$work/new/Peltrix.app/share/peltrix/update-marker"
  zip_file=$work/nginx/www/Peltrix-4.4.zip
  "$source/scripts/make_update.sh" --key "$work/key.pem" "$work/new/Peltrix.app" "$zip_file"
  size=$(stat -c %s "$zip_file")

  # nginx over TLS with a CA of its own, its access log naming each Range.
  n=$work/nginx
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$n/ca.key" -out "$n/ca.pem" \
    -days 2 -subj "/CN=Update CA" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$n/leaf.key" -out "$n/leaf.csr" \
    -subj "/CN=127.0.0.1" 2>/dev/null
  printf "subjectAltName=IP:127.0.0.1\n" >"$n/ext.cnf"
  openssl x509 -req -in "$n/leaf.csr" -CA "$n/ca.pem" -CAkey "$n/ca.key" -CAcreateserial -days 2 \
    -extfile "$n/ext.cnf" -out "$n/leaf.pem" 2>/dev/null
  chmod -R a+rX "$work"
  port=$(free_port)
  cat >"$n/nginx.conf" <<CONF
worker_processes 1;
pid $n/nginx.pid;
error_log $n/error.log;
events { worker_connections 64; }
http {
  log_format ranges "\$uri \"\$http_range\" \$status \$body_bytes_sent";
  access_log $n/access.log ranges;
  client_body_temp_path $n/body;
  proxy_temp_path $n/proxy;
  fastcgi_temp_path $n/fcgi;
  uwsgi_temp_path $n/uwsgi;
  scgi_temp_path $n/scgi;
  server { listen 127.0.0.1:$port ssl; ssl_certificate $n/leaf.pem; ssl_certificate_key $n/leaf.key; root $n/www; }
}
CONF
  nginx -p "$n" -c "$n/nginx.conf" -g "daemon off;" &
  pids+=("$!")
  python3 -u "$source/updater/tests/cut_relay.py" "$port" $((size * 40 / 100)) >"$work/relay.log" &
  pids+=("$!")
  relay_port() { [[ -s "$work/relay.log" ]]; }
  wait_until 30 relay_port || fail "the relay did not start"
  relay=$(head -1 "$work/relay.log")
  url=https://127.0.0.1:$relay/Peltrix-4.4.zip

  # Peltrix from the old bundle, with the stub'"'"'s link.
  start_site_stub "$source" "$artifacts" "$home" --version-range 4.4,4.9 --update-url "$url"
  pids+=("$stub")
  use_home "$home"
  cat "$ca" "$n/ca.pem" >"$work/cas.pem"
  export PELTRIX_EXTRA_CA_FILE=$work/cas.pem PELTRIX_UPDATE_EXTRA_KEY_FILE=$work/key.pub.pem
  join_by_link "$home/opt/Peltrix.app/bin/Peltrix" "$artifacts/peltrix-old.log"
  old=$pid
  pids+=("$old")
  wait_until 120 gone "$old" || fail "the old Peltrix did not hand over"
  [[ -x "$home/.cache/Peltrix/Update/PeltrixUpdater" ]] || fail "the updater was not copied to the update folder"

  # The updater: its window, the download, the cut.
  updater_window() {
    local id ids
    ids=$(shown_search --name "^Peltrix 更新$") || return 1
    for id in $ids; do
      pid=$(xdotool getwindowpid "$id" 2>/dev/null) || continue
      shown_window 560 && return 0
    done
    return 1
  }
  wait_until 60 updater_window || fail "no updater window"
  updater=$pid
  # The updater'"'"'s log, as last seen: the new Peltrix packs the diagnosis folder'"'"'s logs away.
  log() {
    cp "$home"/.local/share/Peltrix/Diagnosis/update-*.log "$work/update.log" 2>/dev/null || true
    cat "$work/update.log" 2>/dev/null || true
  }
  shot() { import -window root "$work/screen.png" && convert "$work/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$artifacts/$1.png"; }
  downloading() { log | grep -q "totalBytesRead"; }
  wait_until 60 downloading || fail "the download did not start"
  shot updater-progress
  cut() { grep -q "^cut" "$work/relay.log" && log | grep -q "statusCode: 20[06]"; }
  wait_until 120 cut || fail "the relay did not cut the download"
  kept=$(stat -c %s "$home/.cache/Peltrix/Update/Peltrix-4.4.zip")
  ((kept > 0 && kept < size)) || fail "kept $kept of $size bytes"
  start_enabled() { shot updater-dropped; [[ -n "$(log | grep "responseString")" ]]; }
  wait_until 30 start_enabled || fail "no failure in the log"
  xdotool mousemove --sync $((X + 430 + 50)) $((Y + 260 - 30 - 16)) click 1
  resumed() { grep -q "^/Peltrix-4.4.zip \"bytes=$((kept - 1))-\" 206" "$n/access.log"; }
  wait_until 60 resumed || fail "no resumed request: $(cat "$n/access.log")"

  # The new Peltrix, from the same place (a path only this run has), with the new tree.
  started() {
    local p
    for p in /proc/[0-9]*; do
      [[ "$(readlink "$p/exe" 2>/dev/null)" == "$home/opt/Peltrix.app/bin/Peltrix" ]] || continue
      pid=${p#/proc/}
      return 0
    done
    return 1
  }
  wait_until 120 started || fail "the updater did not start Peltrix again"
  pids+=("$pid")
  [[ "$(cat "$home/opt/Peltrix.app/share/peltrix/update-marker")" == 4.4.0.0 ]] || fail "no marker"
  login() { shown_window 1008; }
  # Seconds since the process started: its start beside that of a marker process started now
  # (both in clock ticks since boot, /proc/PID/stat field 22).
  age() {
    local marker started now
    sleep 5 &
    marker=$!
    started=$(awk "{ print \$22 }" "/proc/$1/stat")
    now=$(awk "{ print \$22 }" "/proc/$marker/stat")
    kill "$marker"
    awk -v d=$((now - started)) -v t="$(getconf CLK_TCK)" "BEGIN { printf \"%.2f\", d / t }"
  }
  wait_until 90 login || fail "no login window of the new Peltrix"
  restart_seconds=$(age "$pid")
  wait_until 60 gone "$updater" || fail "the updater did not end"
  [[ "$(ls -A "$home/opt")" == Peltrix.app ]] || fail "left beside the bundle: $(ls -A "$home/opt")"
  [[ ! -e "$home/.cache/Peltrix/Update/PeltrixUpdater.plist" ]] || fail "the hand-over list is left"
  [[ ! -e "$home/.cache/Peltrix/Update/Peltrix-4.4.zip" ]] || fail "the archive is left"
  # The tree is the archive'"'"'s, file by file.
  listed() { unzip -Z1 "$zip_file" | sed "s,/$,," | sort; }
  (cd "$home/opt" && find Peltrix.app -mindepth 0 | sort) >"$work/tree.txt"
  diff <(listed) "$work/tree.txt" >/dev/null || fail "the tree is not the archive'"'"'s"
  mkdir "$work/check" && (cd "$work/check" && unzip -q "$zip_file")
  (cd "$work/check" && find Peltrix.app -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/want.txt"
  (cd "$home/opt" && find Peltrix.app -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/have.txt"
  diff "$work/want.txt" "$work/have.txt" >/dev/null || fail "the files differ from the archive'"'"'s"
  cp "$work/update.log" "$artifacts/" 2>/dev/null || true
  kill "$pid"
  echo "updated: kept $kept of $size bytes before the resume"
  if [[ "${UPDATER_MEASURE_RESTART:-}" == 1 ]]; then
    wait_until 60 gone "$pid" || fail "Peltrix did not end"
    "$home/opt/Peltrix.app/bin/Peltrix" >"$artifacts/peltrix-plain.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    wait_until 90 login || fail "no login window of the plain start"
    echo "restart to login window: $restart_seconds s; plain start: $(age "$pid") s"
    kill "$pid"
  fi
' _ "$build" "$artifacts" "$here/../.."
