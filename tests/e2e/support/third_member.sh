# shellcheck shell=bash
# Sourced by the runs with a third member of the meeting on corvane_engine_client: 丙, user
# 5000000009, on the conference server at localhost:$port (meeting 8830021).
# start_third <build folder> <scratch folder> <output folder>: starts it and asks it to join;
# its commands go to file descriptor 7, its lines to <output folder>/third.out; sets third_pid.
start_third() {
  third_out=$3/third.out
  printf "<conf/>" >"$2/conf.xml"
  mkfifo "$2/third.in"
  "$1/tools/meeting_client/corvane_engine_client" --conf "$2/conf.xml" <"$2/third.in" >"$third_out" \
    2>"$3/third.err" &
  third_pid=$!
  exec 7>"$2/third.in"
  echo "join localhost:$port 8830021 5000000009 丙 8" >&7
}
# third_says <regex>: one of 丙's lines matches.
third_says() { grep -q "$1" "$third_out"; }
