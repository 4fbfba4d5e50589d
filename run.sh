#!/usr/bin/env bash
# run.sh [FORM...]: installs the missing Debian packages (not the tests' npm peers), builds
# Peltrix in build/run (RelWithDebInfo, no tests) and starts it into a meeting through
# scripts/start_meeting.sh, which plays the outside services with the site stub (tools/site_stub)
# and keeps the run's own folders under build/run/home. With no argument Peltrix joins from the
# stub's launch link, as an attendee, on the engine's in-process local server. The forms:
# 'kavrin://...' (that link), --code CODE (the login window; the stub accepts CODE),
# --server HOST[:PORT] (a real quick-login service),
# --conference HOST:PORT (the conference server the stub's load balancer names), --host (the
# organiser role), --presenter (the presenter role), --as NAME (another participant called
# NAME, with its own run folder build/run/people/NAME: its own home, lock, settings and site
# stub, so several run from one checkout at once), --test-devices (the sample microphone and
# the test camera below even where real devices exist), --version-range LOW,HIGH and
# --update-url URL (the versions the stub's launch accepts and the update it names for the
# others). The stub's meeting configuration enables every module (tools/site_stub/meeting_conf.xml)
# unless --conf names another.
# ./run.sh --serve PORT [--without MODULE,...] builds and starts the test conference server on
# 127.0.0.1:PORT holding the stub's meeting with every module session (audio, video, sharing,
# documents, chat, qa, vote, broadcast, media, files), the upload node (uploads) on a free port
# and the phone gateway (phone); --without leaves those named out. The server's addresses go
# to build/run/servers/PORT, where a participant's --conference localhost:PORT finds the
# upload node.
# Devices: with no sound server answering (PulseAudio or PipeWire's Pulse), each participant
# gets the engine's file devices: a spoken sample made at the start as its microphone
# (microphone.wav in its run folder) and what it plays written to played.wav; with no camera
# (/dev/video*), a looping test picture (camera.y4m). CORVANE_AUDIO_BACKEND and
# PELTRIX_CAMERA_SOURCES set by the caller are kept. Peltrix's own output goes to peltrix.log
# in the run folder, its log to the Diagnosis folder of its home.
# A start for a run folder whose participant still runs is refused (status 3) before it builds,
# writes or removes anything there. The run folders are 0700 and what is written there 0600.
# Under Wayland it runs on X11 (xcb). Without any display it starts its own Xvfb with openbox
# and writes screenshot.png of the meeting window into the run folder; Ctrl-C ends it.
# Test switch: PELTRIX_RUN_BUILD=DIR starts the already built tree DIR (its run folders under
# DIR/run) instead of building build/run.
set -euo pipefail
cd "$(dirname "$0")"
# The run folders and what is started there are the user's alone, as the program's own files are;
# the build keeps the caller's mask, which the shared compiler cache's files are made with.
caller_umask=$(umask)
umask 077
# shellcheck source=scripts/run_folder_lock.sh
. scripts/run_folder_lock.sh

as="" serve="" without="" test_devices="" conference="" upload_node="" conf="" forms=()
while (($#)); do
  case $1 in
    --as) (($# >= 2)) || { echo "run.sh: --as needs a NAME" >&2; exit 2; }; as=$2; shift 2 ;;
    --serve) (($# >= 2)) || { echo "run.sh: --serve needs a PORT" >&2; exit 2; }; serve=$2; shift 2 ;;
    --without) (($# >= 2)) || { echo "run.sh: --without needs MODULE,..." >&2; exit 2; }; without=$2; shift 2 ;;
    --test-devices) test_devices=1; shift ;;
    --conference|--upload-node|--conf)
      (($# >= 2)) || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      case $1 in --conference) conference=$2 ;; --upload-node) upload_node=$2 ;; --conf) conf=$2 ;; esac
      forms+=("$1" "$2"); shift 2 ;;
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
[[ -z "$without" || -n "$serve" ]] || { echo "run.sh: --without goes with --serve" >&2; exit 2; }
# The module sessions by name, as the engine binds them to the announced session types.
declare -A session_of=([audio]=1 [video]=2 [documents]=3 [chat]=4 [qa]=5 [vote]=6 [sharing]=7 [files]=8
  [broadcast]=16 [media]=20)
declare -A left_out=()
if [[ -n "$without" ]]; then
  IFS=, read -r -a names <<<"$without"
  for module in "${names[@]}"; do
    if [[ -z "${session_of[$module]:-}" && "$module" != uploads && "$module" != phone ]]; then
      echo "run.sh: --without takes ${!session_of[*]} uploads phone, not \"$module\"" >&2
      exit 2
    fi
    left_out[$module]=1
  done
fi

build=${PELTRIX_RUN_BUILD:-build/run}
# The run folders: build/run itself (the README's build/run/home), or DIR/run of a test's tree.
runs=build/run
[[ -z "${PELTRIX_RUN_BUILD:-}" ]] || runs=$build/run
run=$runs
name=Kim
if [[ -n "$as" ]]; then
  run=$runs/people/$as
  name=$as
  forms+=(--name "$as")
fi
if [[ -z "$serve" ]]; then
  mkdir -p "$run"
  chmod 0700 "$runs" ${as:+"$runs/people"} "$run"
  # A participant that runs in this folder keeps it, its files and its window as they are: a
  # second start is refused here, before building, and start_meeting.sh keeps this lock.
  hold_run_folder "$run"
fi

targets=(Peltrix)
[[ -z "$serve" ]] || targets=(corvane_meeting_server)
if [[ -z "${PELTRIX_RUN_BUILD:-}" ]]; then
  # The program needs none of the tests' npm peers, so no npm registry either.
  scripts/setup.sh --without-test-peers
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
  (
    umask "$caller_umask"
    exec 8>&-  # the run folder's lock stays this script's, not the build's
    if [[ ! -f build/run/build.ninja ]]; then
      cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TESTS=OFF "${launcher[@]}" >/dev/null
    fi
    cmake --build build/run -j "$(nproc)" --target "${targets[@]}"
  )
  flock -u 9
  exec 9>&-
fi

if [[ -n "$serve" ]]; then
  mkdir -p "$runs/servers"
  chmod 0700 "$runs" "$runs/servers"
  script=$runs/servers/$serve.script
  sessions=()
  for module in "${!session_of[@]}"; do
    [[ -n "${left_out[$module]:-}" || "$module" == documents ]] || sessions+=("${session_of[$module]}")
  done
  {
    echo "# what ./run.sh --serve $serve${without:+ --without $without} holds"
    ((${#sessions[@]} == 0)) || echo "sessions $(printf '%s\n' "${sessions[@]}" | sort -n | tr '\n' ' ')"
    [[ -n "${left_out[documents]:-}" ]] || echo "documents"
    [[ -z "${left_out[phone]:-}" ]] || echo "phone service off"
  } >"$script"
  upload=(--upload-port 0)
  [[ -z "${left_out[uploads]:-}" ]] || upload=()
  exec "$build/tools/test_conference_server/corvane_meeting_server" --bind 127.0.0.1 --port "$serve" \
    --meeting 8830021 --script "$script" "${upload[@]}" --address-file "$runs/servers/$serve"
fi

# The upload node of a server this checkout started (./run.sh --serve PORT).
if [[ -n "$conference" && -z "$upload_node" && -f "$runs/servers/${conference##*:}" ]]; then
  upload_node=$(sed -n "s/^upload=//p" "$runs/servers/${conference##*:}")
  [[ -z "$upload_node" ]] || forms+=(--upload-node "$upload_node")
fi
[[ -n "$conf" ]] || forms+=(--conf tools/site_stub/meeting_conf.xml)
scripts/run_devices.sh "$run" "$name" ${test_devices:+--test-devices} >"$run/devices.env"
# shellcheck source=/dev/null
. "$run/devices.env"
exec scripts/start_meeting.sh "$build" --run "$run" --log "$run/peltrix.log" "${forms[@]}"
