# run_folder_lock.sh (sourced by run.sh and start_meeting.sh): one start per run folder.
# shellcheck shell=bash

# hold_run_folder DIR: takes DIR/.run.lock on descriptor 8, or ends the script with status 3 and
# a message when another start holds it. Taken before anything in DIR is written or removed: a
# second start would otherwise rewrite the running one's settings and devices and remove what it
# writes (its played sound, stub log, pid file). The lock lives as long as this process and what
# it starts; a start that takes it again after exec (run.sh, then start_meeting.sh) finds it on
# descriptor 8 and keeps it, so it is never let go in between.
hold_run_folder() {
  local lock=$1/.run.lock
  [[ /dev/fd/8 -ef "$lock" ]] || exec 8>>"$lock"
  if ! flock -n 8; then
    local holder
    holder=$(cat "$lock" 2>/dev/null || true)
    echo "${0##*/}: the run folder $1 is in use by another start${holder:+ (pid $holder)};" \
      "end that one first, or start another participant with run.sh --as NAME" >&2
    exit 3
  fi
  echo "$$" >"$lock"
}
