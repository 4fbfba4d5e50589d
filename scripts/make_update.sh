#!/bin/bash
# Makes a signed update: scripts/make_update.sh --key KEY.pem BUNDLE OUT.zip
# zips the bundle folder BUNDLE (named Peltrix.app) as the archive's one top-level folder and
# writes OUT.zip.sig, the raw Ed25519 signature over "PeltrixUpdate\0v1\0" and the archive's
# SHA-256. With --sign-only the archive OUT.zip is only signed. The private key stays where the
# caller keeps it; nothing of it is written here.
set -euo pipefail

usage() { echo "usage: $0 --key KEY.pem (BUNDLE OUT.zip | --sign-only FILE)" >&2; exit 2; }
key=""
sign_only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --key) key="${2:-}"; shift 2 ;;
    --sign-only) sign_only="${2:-}"; shift 2 ;;
    *) break ;;
  esac
done
[ -n "$key" ] && [ -r "$key" ] || usage

if [ -n "$sign_only" ]; then
  out="$sign_only"
else
  [ $# -eq 2 ] || usage
  bundle="${1%/}"
  out="$2"
  [ -d "$bundle" ] || { echo "no bundle folder: $bundle" >&2; exit 1; }
  case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
  rm -f "$out"
  (cd "$(dirname "$bundle")" && zip -q -r "$out" "$(basename "$bundle")")
fi

message="$(mktemp)"
trap 'rm -f "$message"' EXIT
{ printf 'PeltrixUpdate\0v1\0'; openssl dgst -sha256 -binary "$out"; } > "$message"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$message" -out "$out.sig"
