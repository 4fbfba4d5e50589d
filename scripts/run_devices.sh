#!/usr/bin/env bash
# run_devices.sh RUN NAME [--test-devices]: the devices a participant of run.sh uses, as shell
# assignments on standard output (run.sh sources them), with a notice on standard error for each
# stand-in it gives.
#   sound: a sound server that answers (PulseAudio or PipeWire's Pulse: PULSE_SERVER or the
#          runtime folder's pulse socket) is used as it is; with none, the engine's file devices
#          (CORVANE_AUDIO_BACKEND=file): RUN/microphone.wav, a spoken sample ("This is NAME
#          speaking", espeak-ng) followed by silence, loops as the microphone, and what the
#          participant hears goes to RUN/played.wav. RUN/speech.wav is the sample alone.
#   camera: with no /dev/video* device, a looping test picture RUN/camera.y4m (tests/e2e/support/
#          marks_y4m frames, 320 x 240 at 10 fps, counting from RUN/camera.base, with NAME
#          written under the marks) as the camera "Camera NAME" (PELTRIX_CAMERA_SOURCES).
# --test-devices gives both stand-ins even where real devices exist. CORVANE_AUDIO_BACKEND and
# PELTRIX_CAMERA_SOURCES set by the caller are kept (CORVANE_AUDIO_BACKEND=file alone gets the
# sample and the played file). The sample's cycle (7 to 11 s) and the picture's count depend on
# the name, so participants' signals drift apart where they overlap and their pictures differ.
set -euo pipefail
umask 077  # a participant's sound and picture are its user's alone
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
(($# >= 2)) || { echo "usage: run_devices.sh RUN NAME [--test-devices]" >&2; exit 2; }
run=$(cd "$1" && pwd) name=$2 test_devices=${3:-}
sum=$(printf %s "$name" | cksum)
sum=${sum%% *}

sound_server() {
  local socket=${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native
  [[ -n "${PULSE_SERVER:-}" || -S "$socket" ]] || return 1
  # A server named or found is asked; pactl never starts one itself when it is named.
  command -v pactl >/dev/null || return 0
  timeout 5 pactl --server "${PULSE_SERVER:-unix:$socket}" info >/dev/null 2>&1
}

file_sound() {
  local speech=$run/speech.wav
  local cycle=$((7 + sum % 5))
  rm -f "$run/played.wav"
  printf "export CORVANE_AUDIO_BACKEND=file CORVANE_AUDIO_CAPTURE=%q CORVANE_AUDIO_PLAYOUT=%q\n" \
    "$run/microphone.wav" "$run/played.wav"
  # Made once per name: a later start of the same participant finds them.
  [[ "$(cat "$run/microphone.made" 2>/dev/null)" != "$name $cycle" || ! -f "$run/microphone.wav" ]] || return 0
  if ! espeak-ng -w "$run/spoken.wav" "This is $name speaking." 2>/dev/null; then
    # Without espeak-ng the sample is a tone of the name's own pitch.
    sox -q -n -r 22050 -c 1 -b 16 "$run/spoken.wav" synth 1.5 sine $((300 + sum % 700)) vol 0.5
  fi
  sox -q "$run/spoken.wav" -r 48000 -c 1 -b 16 "$speech"
  rm -f "$run/spoken.wav"
  local length
  length=$(soxi -D "$speech")
  sox -q "$speech" "$run/microphone.wav" pad 0 "$(awk -v c="$cycle" -v l="$length" 'BEGIN { printf "%.3f", c - l }')"
  echo "$name $cycle" >"$run/microphone.made"
}

if [[ "${CORVANE_AUDIO_BACKEND:-}" == file ]]; then
  [[ -n "${CORVANE_AUDIO_CAPTURE:-}" ]] || file_sound
elif [[ -z "${CORVANE_AUDIO_BACKEND:-}" ]]; then
  if [[ -n "$test_devices" ]] || ! sound_server; then
    [[ -n "$test_devices" ]] || echo "run.sh: no sound server (PulseAudio or PipeWire's Pulse) answers: file devices instead." >&2
    file_sound
    echo "run.sh: $name speaks $run/microphone.wav; what $name hears goes to $run/played.wav." >&2
  fi
fi

if [[ -z "${PELTRIX_CAMERA_SOURCES:-}" ]] && { [[ -n "$test_devices" ]] || ! compgen -G "/dev/video*" >/dev/null; }; then
  base=$((sum % 10 * 100000))
  if [[ "$(cat "$run/camera.base" 2>/dev/null)" != "$base" || ! -f "$run/camera.y4m" ]]; then
    rm -f "$run/camera.base"
    "$root/tests/e2e/support/marks_y4m" --width 320 --height 240 --fps 10 --seconds 10 --base "$base" >"$run/marks.y4m"
    # The name in the picture's lower half, under the marks (without ffmpeg's text, none).
    if ffmpeg -hide_banner -loglevel error -y -i "$run/marks.y4m" -pix_fmt yuv420p -f yuv4mpegpipe \
      -vf "drawtext=text=$name:fontsize=48:fontcolor=white:x=(w-tw)/2:y=h*0.62" "$run/camera.y4m" 2>/dev/null; then
      rm "$run/marks.y4m"
    else
      mv "$run/marks.y4m" "$run/camera.y4m"
    fi
    echo "$base" >"$run/camera.base"
  fi
  printf "export PELTRIX_CAMERA_SOURCES=%q\n" "run-$name|Camera $name|$run/camera.y4m"
  echo "run.sh: $name's camera is the test picture $run/camera.y4m." >&2
fi
