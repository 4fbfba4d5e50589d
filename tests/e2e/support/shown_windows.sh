# shown_windows <pid>: the ids of that program's mapped windows, one a line; status 1 when no
# search could be made. xdotool's search walks every window of the screen and dies of an X error
# (BadWindow) when a window of any client goes during the walk (a menu closing, a notice timing
# out), which would read as "no window": such a search is made again.
shown_windows() {
  local out k
  for ((k = 0; k < 50; k++)); do
    out=$(xdotool search --onlyvisible --pid "$1" 2>&1) || true
    if [[ "$out" != *"X Error"* ]]; then
      grep -E "^[0-9]+$" <<<"$out" || true
      return 0
    fi
  done
  return 1
}
