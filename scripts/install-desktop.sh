#!/usr/bin/env bash
# Registers Peltrix as the user's handler of "kavrin://" links: installs packaging/peltrix.desktop
# into the user's applications folder (XDG_DATA_HOME) with Exec pointing at the given program
# (default: Peltrix on the PATH) and makes it the default for x-scheme-handler/kavrin.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=${1:-Peltrix}
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
# Desktop-entry quoting of the program path: inside double quotes, \ " ` $ are escaped.
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g')
sed -e "s|^Exec=.*|Exec=\"${quoted//|/\\|}\" %u|" "$here/../packaging/peltrix.desktop" >"$apps/peltrix.desktop"
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
xdg-mime default peltrix.desktop x-scheme-handler/kavrin
echo "x-scheme-handler/kavrin -> $(xdg-mime query default x-scheme-handler/kavrin)"
