# shellcheck shell=bash
# Sourced by the chat run and the chat latency measurement, under their X server: finding a
# program's windows by their width and opening its chat window from the meeting window.
. "$(dirname "${BASH_SOURCE[0]}")/support/shown_windows.sh"

# window_of <pid> <width>: a shown window of the program that is that wide (or one more); status 1
# when there is none, 2 when the windows could not be read.
window_of() {
  local id w ids
  ids=$(shown_windows "$1") || return 2
  for id in $ids; do
    w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
    if [[ "$w" == "$2" || "$w" == "$(($2 + 1))" ]]; then echo "$id"; return 0; fi
  done
  return 1
}
# found <pid> <width>: sets window while there is one (for wait_until).
found() { window=$(window_of "$1" "$2"); }
# chat_opened <pid> <meeting window>: its tool bar's chat item pressed, a chat window (560 wide)
# came of it; sets window. The two meeting windows lie one over the other, so the press waits for
# the focus (else it lands on the other copy's item); the item answers once the chat session has
# joined, which a loaded machine may not have done yet, so it is pressed again while no chat
# window came of the press before (for wait_until); never while one shows, as a press closes it.
chat_opened() {
  found "$1" 560 && return 0
  focused "$2" || return 1
  xdotool mousemove --window "$2" --sync 48 398 click 1
  wait_until 15 found "$1" 560
}
