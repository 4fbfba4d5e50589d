# wayland_session.sh: sourced by a test, a headless Wayland desktop of its own under a private
# runtime folder: a D-Bus session bus, sway on wlroots' headless backend (one output,
# HEADLESS-1), PipeWire with WirePlumber, and xdg-desktop-portal with its wlroots backend, whose
# screen chooser is set to that output (no dialog). sway refuses to run as root, so the
# compositor, PipeWire and the bus run as nobody; the bus lets any user in, and the portal runs
# as the test's own user (root), as the programs that ask it do.
#   wayland_session_start <folder> <width> <height>   starts it all; exports what a client needs
#   wayland_session_stop                              ends every process it started, by pid
# Needs wait_until (tests/support/wait_until.sh). Every wait is for a socket, a bus name or a
# log line.
wayland_pids=()

wayland_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)

wayland_session_start() {
  local folder=$1 width=$2 height=$3
  wayland_root=$folder
  mkdir -p "$folder/run" "$folder/home" "$folder/config/xdg-desktop-portal-wlr"
  chmod 700 "$folder/run"
  cat >"$folder/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$folder/run/bus</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  printf '[screencast]\noutput_name=HEADLESS-1\nchooser_type=none\nmax_fps=30\n' \
    >"$folder/config/xdg-desktop-portal-wlr/config"
  printf 'output HEADLESS-1 mode %sx%s position 0 0\nseat seat0 hide_cursor 100000000\n' "$width" "$height" >"$folder/sway.conf"
  chown -R 65534:65534 "$folder/run" "$folder/home" "$folder/config"
  export XDG_RUNTIME_DIR=$folder/run
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/run/bus
  export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
  local env=(env HOME="$folder/home" XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland)
  "${wayland_nobody[@]}" "${env[@]}" dbus-daemon --config-file="$folder/bus.conf" --nofork >"$folder/dbus.log" 2>&1 &
  wayland_pids+=($!)
  wait_until 30 test -S "$folder/run/bus" || { echo "no session bus"; return 1; }
  "${wayland_nobody[@]}" "${env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    WLR_HEADLESS_OUTPUTS=1 sway -d -c "$folder/sway.conf" >"$folder/sway.log" 2>&1 &
  wayland_pids+=($!)
  wait_until 30 wayland_sway_ready || { echo "sway did not start"; tail -20 "$folder/sway.log"; return 1; }
  WAYLAND_DISPLAY=$(basename "$(ls "$folder"/run/wayland-? | head -1)")
  export WAYLAND_DISPLAY
  env+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
  "${wayland_nobody[@]}" "${env[@]}" pipewire >"$folder/pipewire.log" 2>&1 &
  wayland_pids+=($!)
  wait_until 30 test -S "$folder/run/pipewire-0" || { echo "no pipewire"; return 1; }
  "${wayland_nobody[@]}" "${env[@]}" wireplumber >"$folder/wireplumber.log" 2>&1 &
  wayland_pids+=($!)
  # The portal learns who asks from /proc/<pid>/root, which only the asker's own user may read:
  # it runs as the test's user, like the programs that ask it.
  "${env[@]}" /usr/libexec/xdg-desktop-portal-wlr -l TRACE >"$folder/portal-wlr.log" 2>&1 &
  wayland_pids+=($!)
  wait_until 30 wayland_bus_has org.freedesktop.impl.portal.desktop.wlr || { echo "no portal backend"; tail "$folder/portal-wlr.log"; return 1; }
  "${env[@]}" /usr/libexec/xdg-desktop-portal -v >"$folder/portal.log" 2>&1 &
  wayland_pids+=($!)
  wait_until 30 wayland_bus_has org.freedesktop.portal.Desktop || { echo "no portal"; tail "$folder/portal.log"; return 1; }
}

# The compositor's display socket and its IPC socket are there.
wayland_sway_ready() {
  compgen -G "$wayland_root/run/wayland-?" >/dev/null && compgen -G "$wayland_root/run/sway-ipc.*.sock" >/dev/null
}

wayland_bus_has() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
    "string:$1" 2>/dev/null | grep -q "boolean true"
}

# swaymsg as the compositor's user, on its socket.
wayland_swaymsg() {
  local socket
  socket=$(ls "$wayland_root"/run/sway-ipc.*.sock 2>/dev/null | head -1)
  "${wayland_nobody[@]}" env SWAYSOCK="$socket" swaymsg "$@"
}

wayland_session_stop() {
  local i
  for ((i = ${#wayland_pids[@]} - 1; i >= 0; i--)); do
    kill "${wayland_pids[$i]}" 2>/dev/null || true
    wait "${wayland_pids[$i]}" 2>/dev/null || true
  done
  wayland_pids=()
}
