# shellcheck shell=bash
# Sourced by the end-to-end tests, after wait_until.sh, in a shell that started the runs (so that
# it can wait for them) and defines fail <message> and $artifacts: one copy of Peltrix leaves its
# meeting as a user does, by closing its meeting window and confirming the leave panel.
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/support/shown_windows.sh"

# panel_of <pid>: the shown leave panel (460 wide) of the program.
panel_of() {
  local id w ids
  ids=$(shown_windows "$1") || return 2
  for id in $ids; do
    w=$(xwininfo -id "$id" 2>/dev/null | sed -n "s/^ *Width: *//p")
    if [[ "$w" == 460 ]]; then echo "$id"; return 0; fi
  done
  return 1
}
shown_panel() { panel=$(panel_of "$1"); }
gone() { ! kill -0 "$1" 2>/dev/null; }
# leave <run pid> <Peltrix pid> <window> <name>: openbox closes the window (it closes its
# active window) and Return confirms the leave panel, once the panel has the focus; the run
# must end with status 0. A sanitizer build on a loaded machine can take long to end, so the
# time it took is printed and only a run that never ends fails.
leave() {
  local rv=0 panel="" begun tries=0
  # A key can come while openbox holds a grab of its own, and is then lost: while no panel shows,
  # the close is asked again every 10 s, each time on the active meeting window.
  until shown_panel "$2"; do
    if ((tries % 100 == 0)); then
      ((tries < 600)) || {
        import -window root "$artifacts/leave_panel_$4.png"
        fail "no leave panel showed in the $4 run (the screen: leave_panel_$4.png)"
      }
      wait_until 30 active "$3" || fail "openbox did not activate the $4 meeting window"
      xdotool key --clearmodifiers alt+F4
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  if ! wait_until 30 focused "$panel"; then
    import -window root "$artifacts/leave_panel_$4.png"
    fail "the leave panel of the $4 run never took the focus (the screen: leave_panel_$4.png)"
  fi
  import -window root "$artifacts/leave_panel_$4.png"
  xdotool key --clearmodifiers Return
  begun=$SECONDS
  wait_until 90 gone "$1" || fail "the $4 run still goes 90 s after its leave"
  echo "the $4 run ended $((SECONDS - begun)) s after its leave"
  wait "$1" || rv=$?
  ((rv == 0)) || fail "the $4 run ended with status $rv"
}
