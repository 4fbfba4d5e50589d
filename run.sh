#!/usr/bin/env bash
# Installs what is missing, builds Peltrix in build/run (RelWithDebInfo, no tests) and starts it.
# The site stub (tools/site_stub) plays the quick-login service and the portal: the program runs
# with the settings folder build/run/config, whose server setting names the stub's HTTPS port,
# and trusts the stub's throwaway CA; type any name and the meeting code 8899 to join a meeting
# on the engine's local server. Under Wayland it runs on X11 (xcb). Without any display it starts
# its own Xvfb with openbox and writes build/run/screenshot.png a few seconds after the start;
# Ctrl-C ends it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD
fi
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build/run -j "$(nproc)" --target Peltrix
program=$PWD/build/run/app/Peltrix

dir=$(mktemp -d)
pids=()
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$dir"
}
trap cleanup EXIT
trap "exit 130" INT TERM

# The site stub prints its HTTP port, "tls=PORT" and "ca=FILE" before its request log.
mkdir -p build/run/site_stub build/run/config/Peltrix
python3 tools/site_stub/site_stub.py --dir build/run/site_stub >build/run/site_stub/log 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  ! grep -q "^ca=" build/run/site_stub/log || break
  sleep 0.1
done
tls=$(sed -n "s/^tls=//p" build/run/site_stub/log)
ca=$(sed -n "s/^ca=//p" build/run/site_stub/log)
[[ -n "$tls" && -n "$ca" ]] || { cat build/run/site_stub/log; echo "the site stub did not start"; exit 1; }
printf "[General]\nServerIP=localhost\nServerPort=%s\n" "$tls" >build/run/config/Peltrix/Peltrix.conf
export XDG_CONFIG_HOME=$PWD/build/run/config PELTRIX_EXTRA_CA_FILE=$ca
echo "Site stub on https://localhost:$tls (requests in build/run/site_stub/log); meeting code 8899."

if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
  export QT_QPA_PLATFORM=xcb  # X11 first
fi
if [[ -n "${DISPLAY:-}" ]]; then
  rv=0
  "$program" "$@" || rv=$?
  exit "$rv"
fi

echo "No display: starting Peltrix on an Xvfb of its own; build/run/screenshot.png shows the screen."
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 +extension GLX -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
read -r -t 30 number <"$dir/display"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
# A window mapped while openbox is still taking over the screen can stay unmapped: start Peltrix
# once openbox runs its start-up command, which it does when it manages the screen (at most 30 s).
openbox --sm-disable --startup "touch $dir/wm-ready" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [[ ! -e "$dir/wm-ready" ]] || break
  sleep 0.1
done
"$program" "$@" &
app=$!
pids+=("$app")
sleep 5
import -window root build/run/screenshot.png
echo "Screenshot written to build/run/screenshot.png. Peltrix runs on display $DISPLAY; Ctrl-C ends it."
rv=0
wait "$app" || rv=$?
exit "$rv"
