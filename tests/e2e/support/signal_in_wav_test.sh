#!/usr/bin/env bash
# signal_in_wav_test.sh <signal_in_wav>: the piece score on a spoken phrase played whole after a
# silence of 0.3 s cut into it (a jitter buffer that ran dry: everything heard, the rest later),
# played with its last part missing, and not played at all.
set -euo pipefail
tool=$(realpath "$1")
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
cd "$top"
espeak-ng -w speech.wav "Good evening, this is the host speaking."
sox -q speech.wav -r 48000 -c 1 -b 16 phrase.wav
sox -q phrase.wav head.wav trim 0 1.0
sox -q phrase.wav tail.wav trim 1.0
sox -q -n -r 48000 -c 1 -b 16 second.wav trim 0 1
sox -q -n -r 48000 -c 1 -b 16 hole.wav trim 0 0.3
# As the engine's file device plays: 16-bit stereo.
sox -q second.wav head.wav hole.wav tail.wav second.wav -c 2 holed.wav
sox -q second.wav head.wav second.wav second.wav -c 2 cut.wav
sox -q second.wav second.wav second.wav second.wav -c 2 none.wav
pieces() { "$tool" phrase.wav "$1" | sed -n "s/.* pieces \([0-9.]*\) .*/\1/p"; }
check() {
  local got
  got=$(pieces "$1")
  awk -v g="$got" "BEGIN { exit !(g $2) }" || { echo "$1: pieces $got, not $2"; exit 1; }
  echo "$1: pieces $got"
}
check holed.wav ">= 0.9"
check cut.wav "< 0.6"
check none.wav "< 0.3"
