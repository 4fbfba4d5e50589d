#!/usr/bin/env bash
# run.sh [FORM...]: installs what is missing, builds Peltrix in build/run (RelWithDebInfo, no
# tests) and starts it into a meeting through scripts/start_meeting.sh, which plays the outside
# services with the site stub (tools/site_stub) and keeps the run's own folders under
# build/run/home. With no argument Peltrix joins from the stub's launch link, as an attendee, on
# the engine's in-process local server. The forms: 'kavrin://...' (that link), --code CODE (the
# login window; the stub accepts CODE), --server HOST[:PORT] (a real quick-login service),
# --conference HOST:PORT (the conference server the stub's load balancer names), --host (the
# organiser role), --as NAME (another participant called NAME, with its own run folder
# build/run/people/NAME: its own home, lock, settings and site stub, so several run from one
# checkout at once). ./run.sh --serve PORT builds and starts the test conference server on
# 127.0.0.1:PORT holding the stub's meeting instead. Under Wayland it runs on X11 (xcb). Without
# any display it starts its own Xvfb with openbox and writes screenshot.png of the meeting window
# into the run folder; Ctrl-C ends it.
# Test switch: PELTRIX_RUN_BUILD=DIR starts the already built tree DIR (its run folders under
# DIR/run) instead of building build/run.
set -euo pipefail
cd "$(dirname "$0")"

as="" serve="" forms=()
while (($#)); do
  case $1 in
    --as) (($# >= 2)) || { echo "run.sh: --as needs a NAME" >&2; exit 2; }; as=$2; shift 2 ;;
    --serve) (($# >= 2)) || { echo "run.sh: --serve needs a PORT" >&2; exit 2; }; serve=$2; shift 2 ;;
    *) forms+=("$1"); shift ;;
  esac
done
# The name becomes a folder name: letters, digits, "_" and "-" only.
if [[ -n "$as" && ! "$as" =~ ^[A-Za-z0-9_-]{1,32}$ ]]; then
  echo "run.sh: --as NAME takes 1 to 32 letters, digits, '_' or '-'" >&2
  exit 2
fi
if [[ -n "$serve" && ! "$serve" =~ ^[0-9]{1,5}$ ]]; then
  echo "run.sh: --serve PORT takes a port number" >&2
  exit 2
fi

build=${PELTRIX_RUN_BUILD:-build/run}
targets=(Peltrix)
[[ -z "$serve" ]] || targets=(corvane_meeting_server)
if [[ -z "${PELTRIX_RUN_BUILD:-}" ]]; then
  scripts/setup.sh
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$PWD
  fi
  mkdir -p build/run
  # One build at a time: a second participant's run waits for the first one's build step.
  exec 9>build/run/.build.lock
  flock 9
  # Configured once; the build step re-runs CMake itself when a CMake file changed.
  if [[ ! -f build/run/build.ninja ]]; then
    cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TESTS=OFF "${launcher[@]}" >/dev/null
  fi
  cmake --build build/run -j "$(nproc)" --target "${targets[@]}"
  flock -u 9
  exec 9>&-
fi

if [[ -n "$serve" ]]; then
  exec "$build/tools/test_conference_server/corvane_meeting_server" --bind 127.0.0.1 --port "$serve" --meeting 8830021
fi
if [[ -n "$as" ]]; then
  exec scripts/start_meeting.sh "$build" --run "$build/run/people/$as" --name "$as" "${forms[@]}"
fi
exec scripts/start_meeting.sh "$build" --run "$build/run" "${forms[@]}"
