# shellcheck shell=bash
# Sourced by the shell tests. A test waits for a state, never for a length of time: the deadlines
# here are far above what a loaded machine needs, so they end a test only when the state never
# comes, and the test's ctest TIMEOUT stays above them.

# wait_until <seconds> <command...>: runs the command a tenth of a second apart until it succeeds
# (answers 0) or the seconds have passed (answers 1, after a last try at the deadline).
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# xtest_keyboard_first: to be run on a new X server before its window manager starts. The
# server's keyboard follows the device that typed last, and the first key xdotool types (through
# XTest) switches it from the server's own keyboard to XTest's; openbox then remakes its key
# bindings, and a key that comes meanwhile reaches the focused window instead (the F4 of a first
# alt+F4, 12 ms after its Alt: the window got the key and stayed). A Shift typed now makes the
# switch before openbox is there. Without xdotool nothing types later either.
xtest_keyboard_first() {
  command -v xdotool >/dev/null || return 0
  xdotool key shift
}

# active <window>: the window manager has made the X window the active one; asks it to while it
# has not (for wait_until).
active() {
  [[ "$(xdotool getactivewindow 2>/dev/null || true)" == "$1" ]] && return 0
  xdotool windowactivate "$1" 2>/dev/null || true
  return 1
}

# manager_close <window> <command...>: openbox's close of its active window, alt+F4, on the
# window once the manager has made it active, given again while the command (the close's outcome)
# has not succeeded 15 s after the key, and saying so: openbox's binding was not in place when the
# key was the server's first (the window got the key itself), which xtest_keyboard_first now keeps
# away. At most four keys; answers 1 only when the window was never made active, and the caller's
# own wait tells whether the close came.
manager_close() {
  local window=$1 key
  shift
  for key in 1 2 3 4; do
    wait_until 30 active "$window" || return 1
    xdotool key --clearmodifiers alt+F4
    wait_until 15 "$@" && return 0
    ((key == 4)) || echo "alt+F4 given again: no close 15 s after it"
  done
}

# focused <window>: the X window has the keyboard focus; asks the window manager to activate it
# while it has not (for wait_until).
focused() {
  [[ "$(xdotool getwindowfocus 2>/dev/null || true)" == "$1" ]] && return 0
  xdotool windowactivate "$1" 2>/dev/null || true
  return 1
}

# matches <name> [mask geometry]: $artifacts/<name>.png matches its reference $golden/<name>.png,
# the masked rectangle ("x0,y0 x1,y1") painted black in both first: fewer than half a percent of
# its pixels differ by more than 4 %. Sets differ to the count. With PELTRIX_UPDATE_GOLDENS=1 the
# picture becomes the reference instead. Uses the caller's fail when there is no reference.
# shellcheck disable=SC2154  # artifacts and golden are the caller's
matches() {
  local picture=$artifacts/$1.png reference=$golden/$1.png pixels count
  differ=0
  if [[ "${PELTRIX_UPDATE_GOLDENS:-}" == 1 ]]; then
    cp "$picture" "$reference"
    return 0
  fi
  [[ -f "$reference" ]] || fail "no reference $reference"
  if [[ -n "${2:-}" ]]; then
    convert "$picture" -fill black -draw "rectangle $2" "$artifacts/$1.masked.png"
    convert "$reference" -fill black -draw "rectangle $2" "$artifacts/$1.reference.png"
    picture=$artifacts/$1.masked.png reference=$artifacts/$1.reference.png
  fi
  pixels=$(identify -format "%[fx:w*h]" "$picture")
  if [[ "$(identify -format "%wx%h" "$picture")" != "$(identify -format "%wx%h" "$reference")" ]]; then
    differ=$pixels
    return 1
  fi
  count=$(compare -metric AE -fuzz 4% "$reference" "$picture" "$artifacts/$1.diff.png" 2>&1 || true)
  # Large counts come as 1.2e+06; anything else than a count (an error) counts as all.
  [[ "$count" =~ ^[0-9.e+]+$ ]] && differ=$(printf "%.0f" "$count") || differ=$pixels
  ((differ < pixels / 200))
}

# shot_matches <name> [mask]: the caller's shot <name> (which writes $artifacts/<name>.png), then
# matches.
shot_matches() { shot "$1" && matches "$@"; }

# settled <seconds> <name> [mask]: shots until one matches its reference (what fades or moves,
# such as the join banner, takes its time on a loaded machine), else the caller's fail. A new
# reference is taken once everything has long come to rest.
settled() {
  local seconds=$1
  shift
  differ="no picture:"
  [[ "${PELTRIX_UPDATE_GOLDENS:-}" != 1 ]] || sleep 8
  wait_until "$seconds" shot_matches "$@" || fail "$1 does not match its reference ($differ pixels differ)"
  echo "$1: $differ pixels differ"
}
