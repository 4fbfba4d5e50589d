#!/usr/bin/env bash
# corvane_pch_launcher.sh <ccache> <compiler> <arguments...>: the compiler launcher of the Clang
# trees with precompiled headers (cmake/CorvaneTargets.cmake). A unit runs through ccache as it
# is. A precompiled header (-emit-pch) is made by the compiler itself, never taken from the
# cache: Clang writes the checkout's paths into it, so another checkout's header would name files
# that are not this one's. Beside it goes <header>.pch.sum, which ccache hashes in its place
# (CCACHE_PCH_EXTSUM, its option pch_external_checksum): a checksum of everything the header was
# made from, the compiler, its arguments, the working folder and every file it read (the
# depfile's list) with their contents, where the checkout's root (CCACHE_BASEDIR) stands as one
# fixed word. Two checkouts of one commit then have the same sum, and a unit compiled on the
# header is found in the cache from either; a header made from anything else has another sum.
set -euo pipefail
output="" depfile="" pch=0 previous=""
for argument in "${@:3}"; do
  case $previous in
    -o) output=$argument ;;
    -MF) depfile=$argument ;;
  esac
  [[ $argument == -emit-pch ]] && pch=1
  previous=$argument
done
((pch)) || exec "$@"
shift
[[ -n "$output" ]] || exec "$@"
# A sum left from an earlier header must never stand for this one, even if this one fails.
rm -f "$output.sum"
"$@"
[[ -n "$depfile" && -f "$depfile" ]] || exit 0
root=${CCACHE_BASEDIR:-}
root=${root%/}
# The depfile: "<output>: <input> <input> \" lines; its first word is the output.
mapfile -t inputs < <(sed -e 's/\\$//' "$depfile" | tr ' \t' '\n\n' | sed -e '/^$/d' -e '1d')
listing=$(
  printf '%s\n' "$PWD" "$@"
  stat -L -c '%s %Y' "$(command -v "$1")"
  sha256sum -- "${inputs[@]}"
) || exit 0  # an input it cannot read: no sum, and ccache hashes the header itself
if [[ -n "$root" ]]; then
  listing=${listing//"$root/"/@ROOT@/}
  listing=${listing//"$root"$'\n'/@ROOT@$'\n'}
fi
printf '%s\n' "$listing" | sha256sum | cut -d' ' -f1 >"$output.sum.tmp"
mv -f "$output.sum.tmp" "$output.sum"
