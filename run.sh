#!/usr/bin/env bash
# run.sh [FORM...]: installs what is missing, builds Peltrix in build/run (RelWithDebInfo, no
# tests) and starts it into a meeting through scripts/start_meeting.sh, which plays the outside
# services with the site stub (tools/site_stub) and keeps the run's own folders under
# build/run/home. With no argument Peltrix joins from the stub's launch link, as an attendee, on
# the engine's in-process local server. The forms: 'kavrin://...' (that link), --code CODE (the
# login window; the stub accepts CODE), --server HOST[:PORT] (a real quick-login service),
# --conference HOST:PORT (the conference server the stub's load balancer names), --host (the
# organiser role). Under Wayland it runs on X11 (xcb). Without any display it starts its own Xvfb
# with openbox and writes build/run/screenshot.png of the meeting window; Ctrl-C ends it.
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
exec scripts/start_meeting.sh build/run --run build/run "$@"
