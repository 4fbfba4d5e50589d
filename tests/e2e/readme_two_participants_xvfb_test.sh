#!/usr/bin/env bash
# readme_two_participants_xvfb_test.sh <build folder> <artifacts folder>: the README's meeting
# recipe run as written (readme_meeting.py says what it checks) on an Xvfb screen of 2880 x 1800
# with openbox, from an empty artifacts folder: an earlier run's files would answer its waits.
set -euo pipefail
build=$(cd "$1" && pwd)
artifacts=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$artifacts"
mkdir -p "$artifacts"
export PELTRIX_XVFB_WM=1
export PELTRIX_XVFB_SCREENS="-screen 0 2880x1800x24"
exec "$here/../support/qt/xvfb_run.sh" python3 "$here/readme_meeting.py" "$build" "$artifacts"
