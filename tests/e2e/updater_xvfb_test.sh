#!/usr/bin/env bash
# updater_xvfb_test.sh <build folder> <artifacts folder>: the update cycle of a bundle, whole, on
# an Xvfb of its own with openbox. The installed bundle is made by scripts/make_bundle.sh from the
# build as it is (its version V, the build's), the update (V+1, a marker file in it) from the same
# build stamped V+1, signed by a key made here (scripts/make_update.sh) and served by nginx over
# TLS behind the cut relay (updater/tests/cut_relay.py); the site stub asks for V+1 and names it.
# Peltrix runs in folders of the user's own choosing (XDG_CONFIG_HOME, XDG_DATA_HOME and
# XDG_CACHE_HOME not the defaults, a stale settings file in the default place).
#   1. Peltrix from the bundle, at QT_SCALE_FACTOR=2, takes the stub's launch link into meeting
#      8830021; the engine reports the upgrade, the shell hands over to the updater (copied 0700)
#      and quits. The updater is scaled too. The signature comes first; the relay cuts the archive
#      at 40 % (the status line says the connection was lost), "开始" is clicked and nginx logs
#      the resumed Range. The new bundle's Peltrix starts with the same link and joins the
#      meeting, scaled, with the user's settings file (it writes it; the default one stays as it
#      was) and Diagnosis folder; its version check passes (no second upgrade); the installed
#      tree is the archive's, file by file, its top still 0755, and nothing is left beside it.
#   2. The stub asks for V+2 but still names the archive of V+1 (a stale file on the site): the
#      updater downloads it and refuses it before the swap, starts the installed bundle again,
#      which shows "安装失败" with the versions and joins, asking no second time. At no moment do
#      neither Peltrix nor its updater run.
#   3. The same range with an unsigned update: refused before any download, the installed bundle
#      again, the cause shown, joined.
#   4. The same with a signed update whose archive is cut short: downloaded, refused as an
#      archive, the installed bundle again, the cause shown, joined.
# Pictures (artifacts): the updater while it downloads and after the cut, the restarted meeting,
# each refusal's alert and the meeting after it. Every wait is for a state, with a deadline (tests/support/wait_until.sh)
# under the ctest TIMEOUT. With UPDATER_MEASURE_RESTART=1 it also prints the seconds from the new
# Peltrix's start (the install's end) to its meeting window being seen.
set -euo pipefail
build=$(cd "$1" && pwd)
artifacts=$2
rm -rf "$artifacts"
mkdir -p "$artifacts"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Twice the size the windows need, for the scaled case.
export PELTRIX_XVFB_WM=1 PELTRIX_XVFB_SCREENS="-screen 0 2880x1800x24"
# shellcheck disable=SC2016  # expanded by the inner shell, under the X server
exec "$here/../support/qt/xvfb_run.sh" bash -c '
  set -Eeuo pipefail
  trap "echo \"stopped at line \$LINENO: \$BASH_COMMAND\"" ERR
  build=$1 artifacts=$2 source=$3
  . "$source/app/tests/beside_site_stub.sh"
  . "$source/tests/e2e/support/shown_windows.sh"
  work=$(mktemp -d)
  home=$work/home
  # The user'"'"'s folders, none of them the default; the update folder lies in the cache.
  config=$home/cfg data=$home/data cache=$home/cache
  diagnosis=$data/Peltrix/Diagnosis update=$cache/Peltrix/Update
  pids=()
  trap "kill \${pids[*]} 2>/dev/null || true; cp \"\$diagnosis\"/*.log \"\$artifacts\"/ 2>/dev/null || true; rm -rf \"\$work\"" EXIT
  fail() {
    echo "FAIL: $*"
    for f in "$diagnosis"/update-*.log "$diagnosis"/app-*.log "$work"/nginx/error.log; do
      [[ -f "$f" ]] && { echo "== $f"; tail -15 "$f"; }
    done
    exit 1
  }
  gone() { ! kill -0 "$1" 2>/dev/null; }
  free_port() { python3 -c "import socket; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); print(s.getsockname()[1])"; }
  # next <version> <n>: the version with its second number raised by n (4.3.0.0 -> 4.4.0.0).
  next() { python3 -c "import sys; v = sys.argv[1].split(\".\"); v[1] = str(int(v[1]) + int(sys.argv[2])); print(\".\".join(v))" "$1" "$2"; }
  plist_version() { sed -n "s,.*<key>CFBundleShortVersionString</key><string>\([^<]*\)<.*,\1,p" "$1/Info.plist"; }

  # The installed bundle as the build makes it, the update stamped one version on.
  mkdir -p "$home/opt" "$work/new" "$work/nginx/www"
  openssl genpkey -algorithm ed25519 -out "$work/key.pem" 2>/dev/null
  openssl pkey -in "$work/key.pem" -pubout -out "$work/key.pub.pem"
  bundle=$home/opt/Peltrix.app
  "$source/scripts/make_bundle.sh" --built "$build" "$bundle" 2>"$work/make_bundle.log" || fail "make_bundle: $(cat "$work/make_bundle.log")"
  v0=$(plist_version "$bundle")
  [[ "$(stat -c %a "$bundle")" == 755 ]] || fail "make_bundle.sh made the bundle $(stat -c %a "$bundle")"
  v1=$(next "$v0" 1)
  v2=$(next "$v0" 2)
  "$source/scripts/make_bundle.sh" --built --version "$v1" "$build" "$work/new/Peltrix.app" 2>>"$work/make_bundle.log"
  [[ "$(plist_version "$work/new/Peltrix.app")" == "$v1" ]] || fail "the update bundle is not stamped $v1"
  echo "$v1" >"$work/new/Peltrix.app/share/peltrix/update-marker"
  www=$work/nginx/www
  zip_file=$www/Peltrix-$v1.zip
  "$source/scripts/make_update.sh" --key "$work/key.pem" "$work/new/Peltrix.app" "$zip_file"
  size=$(stat -c %s "$zip_file")
  # The refused updates: the archive of V+1 again (stale), one without a signature, one signed
  # whose archive is cut short.
  cp "$zip_file" "$www/stale.zip" && cp "$zip_file.sig" "$www/stale.zip.sig"
  mkdir -p "$work/small/Peltrix.app/bin"
  cp "$work/new/Peltrix.app/Info.plist" "$work/small/Peltrix.app/"
  head -c 200000 /dev/urandom >"$work/small/Peltrix.app/bin/Peltrix"
  (cd "$work/small" && zip -q -r "$www/unsigned.zip" Peltrix.app)
  (cd "$work/small" && zip -q -r "$work/whole.zip" Peltrix.app)
  head -c $(($(stat -c %s "$work/whole.zip") / 2)) "$work/whole.zip" >"$www/short.zip"
  "$source/scripts/make_update.sh" --key "$work/key.pem" --sign-only "$www/short.zip"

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

  # restub <range> <url>: the site stub (again) asking for that range and naming that update.
  stub=""
  restub() {
    if [[ -n "$stub" ]]; then kill "$stub"; wait_until 30 gone "$stub" || fail "the stub did not end"; fi
    start_site_stub "$source" "$artifacts" "$home" --version-range "$1" --update-url "$2"
    pids+=("$stub")
    use_home "$home"
    # The settings in the user'"'"'s folder; in the default place a stale file that must stay so.
    mkdir -p "$config/Peltrix" "$data" "$cache"
    mv "$home/.config/Peltrix/Peltrix.conf" "$config/Peltrix/Peltrix.conf"
    printf "[General]\nServerIP=localhost\nServerPort=1\n" >"$home/.config/Peltrix/Peltrix.conf"
    cp "$home/.config/Peltrix/Peltrix.conf" "$work/stale.conf"
    export XDG_CONFIG_HOME=$config XDG_DATA_HOME=$data XDG_CACHE_HOME=$cache
    cat "$ca" "$n/ca.pem" >"$work/cas.pem"
    export PELTRIX_EXTRA_CA_FILE=$work/cas.pem PELTRIX_UPDATE_EXTRA_KEY_FILE=$work/key.pub.pem
  }
  export PELTRIX_TEST_STATE_FILE=$work/state.json
  # The Peltrix of the bundle (the process whose program it is), other than the pid given.
  started() {
    local p
    for p in /proc/[0-9]*; do
      [[ "$(readlink "$p/exe" 2>/dev/null)" == "$bundle/bin/Peltrix" ]] || continue
      [[ "${p#/proc/}" != "${1:-}" ]] || continue
      pid=${p#/proc/}
      return 0
    done
    return 1
  }
  # The updater: its window, found by title, whose process sets updater and its place X, Y, W, H
  # (at the scale, 1 or 2, the programs run at).
  scale=1
  updater_window() {
    local id ids
    ids=$(shown_search --name "^Peltrix 更新$") || return 1
    for id in $ids; do
      pid=$(xdotool getwindowpid "$id" 2>/dev/null) || continue
      shown_window $((560 * scale)) && updater=$pid && return 0
    done
    return 1
  }
  # No Peltrix of the bundle and no updater runs (the one found by exe, deleted or moved aside
  # once replaced): the state an update must never end in.
  nothing_runs() {
    local p exe
    for p in /proc/[0-9]*; do
      exe=$(readlink "$p/exe" 2>/dev/null) || continue
      case "$exe" in "$home/opt/"*/bin/Peltrix* | "$update/PeltrixUpdater"*) return 1 ;; esac
    done
    return 0
  }
  # The updater'"'"'s log, as last seen: a new Peltrix packs the diagnosis folder'"'"'s logs away.
  log() {
    local logs
    logs=$(ls -t "$diagnosis"/update-*.log 2>/dev/null | head -1) || true
    [[ -z "$logs" ]] || cp "$logs" "$work/update.log" 2>/dev/null || true
    cat "$work/update.log" 2>/dev/null || true
  }
  # The log of the Peltrix that started last.
  app_log() {
    local last
    last=$(ls -t "$diagnosis"/app-*.log 2>/dev/null | head -1) || true
    [[ -z "$last" ]] || cat "$last"
  }
  shot() { import -window root "$work/screen.png" && convert "$work/screen.png" -crop "${W}x${H}+${X}+${Y}" +repage "$artifacts/$1.png"; }
  # joined <pid>: that Peltrix is in the meeting (its own user in the state file'"'"'s list) and shows
  # its meeting window.
  joined() {
    python3 - "$PELTRIX_TEST_STATE_FILE" <<"PY" || return 1
import json, sys
try:
    data = json.load(open(sys.argv[1], encoding="utf-8"))
except (OSError, ValueError):
    sys.exit(1)
sys.exit(0 if data.get("myUserID") in [p["userID"] for p in data.get("participants", [])] else 1)
PY
    pid=$1
    shown_window $((1290 * scale)) $((1291 * scale))
  }
  # end <pid>: ends that Peltrix, and forgets its state.
  end() {
    kill "$1"
    wait_until 60 gone "$1" || fail "Peltrix $1 did not end"
    rm -f "$PELTRIX_TEST_STATE_FILE"
  }

  # 1. The update to V+1 at twice the scale: signature, cut, resume, install, the same meeting.
  restub "$v1,$(next "$v0" 9)" "https://127.0.0.1:$relay/Peltrix-$v1.zip"
  scale=2
  export QT_SCALE_FACTOR=2
  join_by_link "$bundle/bin/Peltrix" "$artifacts/peltrix-old.log"
  unset QT_SCALE_FACTOR
  old=$pid
  pids+=("$old")
  wait_until 120 gone "$old" || fail "the old Peltrix did not hand over"
  [[ "$(stat -c %a "$update/PeltrixUpdater" 2>/dev/null)" == 700 ]] ||
    fail "the updater copy is $(stat -c %a "$update/PeltrixUpdater" 2>&1), not 700"
  # What the new program finds is its own writing: the settings as they were before anything ran.
  printf "[General]\nServerIP=localhost\nServerPort=%s\n" "$tls" >"$config/Peltrix/Peltrix.conf"
  wait_until 60 updater_window || fail "no updater window at the scale"
  downloading() { log | grep -q "totalBytesRead"; }
  wait_until 60 downloading || fail "the download did not start"
  shot updater-progress
  head -1 "$n/access.log" | grep -q "^/Peltrix-$v1.zip.sig .* 200 64$" || fail "the signature did not come first: $(cat "$n/access.log")"
  cut() { grep -q "^cut" "$work/relay.log" && log | grep -q "statusCode: 20[06]"; }
  wait_until 120 cut || fail "the relay did not cut the download"
  kept=$(stat -c %s "$update/Peltrix-$v1.zip")
  ((kept > 0 && kept < size)) || fail "kept $kept of $size bytes"
  dropped() { shot updater-dropped; [[ -n "$(log | grep "responseString")" ]]; }
  wait_until 30 dropped || fail "no failure in the log"
  xdotool mousemove --sync $((X + (430 + 50) * scale)) $((Y + (260 - 30 - 16) * scale)) click 1
  resumed() { grep -q "^/Peltrix-$v1.zip \"bytes=$((kept - 1))-\" 206" "$n/access.log"; }
  wait_until 60 resumed || fail "no resumed request: $(cat "$n/access.log")"
  if log | grep -q "read back"; then fail "the kept bytes were read again for the digest"; fi

  # The new Peltrix, from the same place (a path only this run has), with the new tree, in the
  # meeting of the link.
  wait_until 120 started "$old" || fail "the updater did not start Peltrix again"
  new=$pid
  pids+=("$new")
  [[ "$(cat "$bundle/share/peltrix/update-marker" 2>/dev/null)" == "$v1" ]] || fail "no marker"
  wait_until 120 joined "$new" || fail "the new Peltrix did not join the meeting at the scale"
  shot peltrix-updated-meeting
  wait_until 60 gone "$updater" || fail "the updater did not end"
  # The user'"'"'s settings file, which it wrote (its defaults); the default place untouched.
  grep -q "^save.msg.notif.user.system=" "$config/Peltrix/Peltrix.conf" ||
    fail "the new Peltrix did not write the user'"'"'s settings file: $(cat "$config/Peltrix/Peltrix.conf")"
  cmp -s "$home/.config/Peltrix/Peltrix.conf" "$work/stale.conf" || fail "the new Peltrix wrote the default settings file"
  scale=1
  app_log | grep -q "WebLaunchParser::OnDownloadResult: version=$v1," || fail "the new Peltrix does not report $v1"
  if app_log | grep -q "NotifyUpgrade"; then fail "the new Peltrix asked for an update again"; fi
  [[ "$(ls -A "$home/opt")" == Peltrix.app ]] || fail "left beside the bundle: $(ls -A "$home/opt")"
  [[ ! -e "$update/PeltrixUpdater.plist" ]] || fail "the hand-over list is left"
  [[ ! -e "$update/Peltrix-$v1.zip" ]] || fail "the archive is left"
  # The tree is the archive'"'"'s, file by file.
  listed() { unzip -Z1 "$zip_file" | sed "s,/$,," | sort; }
  (cd "$home/opt" && find Peltrix.app -mindepth 0 | sort) >"$work/tree.txt"
  diff <(listed) "$work/tree.txt" >/dev/null || fail "the tree is not the archive'"'"'s"
  mkdir "$work/check" && (cd "$work/check" && unzip -q "$zip_file")
  (cd "$work/check" && find Peltrix.app -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/want.txt"
  (cd "$home/opt" && find Peltrix.app -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/have.txt"
  diff "$work/want.txt" "$work/have.txt" >/dev/null || fail "the files differ from the archive'"'"'s"
  # The bundle keeps the mode make_bundle.sh gave it, not the updater'"'"'s private one.
  [[ "$(stat -c %a "$bundle")" == 755 ]] || fail "the new bundle is $(stat -c %a "$bundle"), not 755"
  if [[ "${UPDATER_MEASURE_RESTART:-}" == 1 ]]; then
    echo "restart to meeting window: $(ps -o etimes= -p "$new" | tr -d " ") s"
  fi
  end "$new"
  echo "updated to $v1: kept $kept of $size bytes before the resume"

  # 2 to 4. Refused updates of V+2: the installed bundle again, the cause shown, the meeting.
  refused() {
    local name=$1 cause=$2 downloaded=$3 before
    before=$(grep -c "^/$name " "$n/access.log" || true)
    restub "$v2,$(next "$v0" 9)" "https://127.0.0.1:$port/$name"
    join_by_link "$bundle/bin/Peltrix" "$artifacts/peltrix-$name.log"
    local asked=$pid
    pids+=("$asked")
    wait_until 120 gone "$asked" || fail "$name: Peltrix did not hand over"
    wait_until 120 started "$asked" || fail "$name: the updater did not start the installed Peltrix again"
    local back=$pid
    pids+=("$back")
    [[ "$(grep -c "^/$name " "$n/access.log" || true)" == $((before + downloaded)) ]] ||
      fail "$name: downloaded $(grep -c "^/$name " "$n/access.log") times"
    [[ "$(plist_version "$bundle")" == "$v1" && "$(cat "$bundle/share/peltrix/update-marker")" == "$v1" ]] ||
      fail "$name: the installed bundle changed"
    # The alert with the cause, then the meeting; never nothing running meanwhile.
    alert() {
      local id info
      pid=$back
      for id in $(shown_windows "$back" || true); do
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        W=$(sed -n "s/^ *Width: *//p" <<<"$info")
        ((W > 200 && W < 1000)) || continue
        H=$(sed -n "s/^ *Height: *//p" <<<"$info")
        X=$(sed -n "s/^ *Absolute upper-left X: *//p" <<<"$info")
        Y=$(sed -n "s/^ *Absolute upper-left Y: *//p" <<<"$info")
        win=$id
        return 0
      done
      return 1
    }
    told() { alert && return 0; ! nothing_runs || fail "$name: nothing runs, and nothing was said"; return 1; }
    wait_until 120 told || fail "$name: no alert"
    # The log of the new copy may still be opening while its alert is up: wait for the line.
    cause_logged() { app_log | grep -qF "the update was not installed: $cause"; }
    wait_until 60 cause_logged || fail "$name: the cause is not shown"
    # Shot once it is drawn (a window first mapped is black).
    drawn() { alert && shot "peltrix-refused-$name" &&
      (($(convert "$artifacts/peltrix-refused-$name.png" -format "%[fx:int(mean * 100)]" info:) > 20)); }
    wait_until 30 drawn || fail "$name: the alert was not drawn"
    dismiss() { alert || return 0; xdotool windowactivate --sync "$win" key Return 2>/dev/null || true; return 1; }
    wait_until 60 dismiss || fail "$name: the alert did not close"
    wait_until 120 joined "$back" || fail "$name: the installed Peltrix did not join the meeting"
    shot "peltrix-refused-$name-meeting"
    app_log | grep -q "the update was refused, the launch goes on" || fail "$name: the version check asked again"
    end "$back"
    echo "refused $name: $cause"
  }
  refused stale.zip "更新包的版本 $v1 不在要求的版本 $v2–$(next "$v0" 9) 之内" 1
  refused unsigned.zip "更新文件没有签名" 0
  refused short.zip "更新包内容无效" 1
  cp "$work/update.log" "$artifacts/" 2>/dev/null || true
' _ "$build" "$artifacts" "$here/../.."
