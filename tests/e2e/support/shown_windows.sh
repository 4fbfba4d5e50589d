# shown_windows <pid>: the ids of that program's mapped windows, one a line; status 1 when no
# search could be made. xdotool's search walks every window of the screen and dies of an X error
# (BadWindow) when a window of any client goes during the walk (a menu closing, a notice timing
# out), which would read as "no window": such a search is made again.
shown_windows() { shown_search --pid "$1"; }

# shown_search <xdotool search arguments>...: as shown_windows, for the mapped windows that match
# those arguments (--name REGEX, --class NAME...).
shown_search() {
  local out k
  for ((k = 0; k < 50; k++)); do
    out=$(xdotool search --onlyvisible "$@" 2>&1) || true
    if [[ "$out" != *"X Error"* ]]; then
      grep -E "^[0-9]+$" <<<"$out" || true
      return 0
    fi
  done
  return 1
}

# shown_count <pid>: how many mapped windows the program has; status 1 when they could not be read.
shown_count() {
  local ids
  ids=$(shown_windows "$1") || return 1
  if [[ -z "$ids" ]]; then echo 0; else wc -l <<<"$ids"; fi
}
