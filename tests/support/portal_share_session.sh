# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034  # names the caller sets, and names it reads
# Sourced after two_screen_share.sh by the runs where 甲 shares as a Wayland session does: a
# session bus of the run's own, PipeWire with WirePlumber linking, peltrix-pipewire-marks as the
# screen and peltrix-fake-portal granting it (the stand-ins of a compositor's screen stream and
# portal on a machine without a GPU). The caller sets tools (the capture_probe build folder).
# start_portal_session <marks option...> sets wl (its folder), wayland_env (an env command of its
# variables), marks_pid and node; every process it starts ends with the run's. The portal grants
# the marks as a monitor below screen 0 (at 0,900 in the layout), where none of 甲's windows lies:
# nothing of them is to be covered in the marks. grant <node> <x> <y> <width> <height> makes the
# next share another node, at another place.
start_portal_session() {
  wl=$top/wayland
  mkdir -p "$wl/run" "$wl/home"
  chmod 700 "$wl/run"
  # A bus that starts no service of the system's (a keyring would ask for a password).
  printf "%s\n" "<busconfig><type>session</type><listen>unix:tmpdir=$wl</listen><auth>EXTERNAL</auth>" \
    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>" \
    "<allow own=\"*\"/></policy></busconfig>" >"$wl/bus.conf"
  dbus-daemon --config-file="$wl/bus.conf" --nofork --print-address=1 >"$wl/bus" 2>"$art/dbus.err" &
  others+=("$!")
  wait_until 30 test -s "$wl/bus" || fail "no session bus"
  wayland_env=(env XDG_RUNTIME_DIR="$wl/run" HOME="$wl/home" DBUS_SESSION_BUS_ADDRESS="$(head -1 "$wl/bus")")
  "${wayland_env[@]}" pipewire >"$art/pipewire.log" 2>&1 &
  others+=("$!")
  wait_until 30 test -S "$wl/run/pipewire-0" || fail "PipeWire did not start"
  "${wayland_env[@]}" wireplumber >"$art/wireplumber.log" 2>&1 &
  others+=("$!")
  "${wayland_env[@]}" "$tools/peltrix-pipewire-marks" "$@" >"$wl/marks.out" 2>"$art/marks.err" &
  marks_pid=$!
  others+=("$marks_pid")
  wait_until 30 grep -q "^node " "$wl/marks.out" || fail "no marks source"
  node=$(sed -n "s/^node //p" "$wl/marks.out")
  # The marks' size, theirs (1280 x 720) unless given: the last of each option counts.
  grant "$node" 0 900 "$(sed -n "s/.*--width \([0-9]*\).*/\1/p" <<<"--width 1280 $*")" \
    "$(sed -n "s/.*--height \([0-9]*\).*/\1/p" <<<"--height 720 $*")"
  "${wayland_env[@]}" "$tools/peltrix-fake-portal" --grant "$wl/grant" >"$wl/portal.out" 2>"$art/portal.err" &
  others+=("$!")
  wait_until 30 grep -q "^ready" "$wl/portal.out" || fail "no portal"
}

grant() { echo "$*" >"$wl/grant"; }

# start_wayland <run> <screen> <name> [option...]: start, in the portal session's environment.
start_wayland() {
  WAYLAND_DISPLAY=wayland-test XDG_SESSION_TYPE=wayland DBUS_SESSION_BUS_ADDRESS="$(head -1 "$wl/bus")" \
    XDG_RUNTIME_DIR="$wl/run" start "$@"
}
