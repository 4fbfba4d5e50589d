#!/usr/bin/env bash
# Registers Peltrix as the user's handler of "kavrin://" links: installs packaging/peltrix.desktop
# into the user's applications folder (XDG_DATA_HOME) with Exec pointing at the given program
# (default: Peltrix on the PATH) and makes it the default for x-scheme-handler/kavrin.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=${1:-Peltrix}
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
# A plain path goes in as it is (xdg-open's own launcher takes the first word without
# unquoting it); any other gets the desktop-entry quoting: inside double quotes, \ " ` $ are
# escaped.
if [[ $program =~ ^[A-Za-z0-9_/.+-]+$ ]]; then
  exec_line=$program
else
  quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g')
  exec_line="\"$quoted\""
fi
# The line as sed's replacement text: \ & and the | delimiter escaped once more.
replacement=$(printf '%s' "$exec_line" | sed -e 's/[\\&|]/\\&/g')
sed -e "s|^Exec=.*|Exec=$replacement %u|" "$here/../packaging/peltrix.desktop" >"$apps/peltrix.desktop"
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
xdg-mime default peltrix.desktop x-scheme-handler/kavrin
echo "x-scheme-handler/kavrin -> $(xdg-mime query default x-scheme-handler/kavrin)"
