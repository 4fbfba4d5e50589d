# Sourced by the program tests inside their X server (bash; the caller defines fail).
#
# start_site_stub <source folder> <artifacts folder> <home>: starts tools/site_stub with its
# folder in the home and its log in the artifacts folder, waits for its ports, and sets stub (its
# pid), http (the portal's port), tls (the quick-login port) and ca (its throwaway CA file).
start_site_stub() {
  local source=$1 artifacts=$2 home=$3
  mkdir -p "$home/stub"
  python3 "$source/tools/site_stub/site_stub.py" --dir "$home/stub" >"$artifacts/site_stub.log" 2>&1 &
  stub=$!
  for _ in $(seq 300); do
    grep -q "^ca=" "$artifacts/site_stub.log" && break
    kill -0 "$stub" 2>/dev/null || fail "the site stub ended early: $(cat "$artifacts/site_stub.log")"
    sleep 0.1
  done
  http=$(head -1 "$artifacts/site_stub.log")
  tls=$(sed -n "s/^tls=//p" "$artifacts/site_stub.log")
  ca=$(sed -n "s/^ca=//p" "$artifacts/site_stub.log")
  [[ -n "$http" && -n "$tls" && -n "$ca" ]] || fail "the site stub did not start"
}

# use_home <home>: Peltrix's settings (the server setting on the stub's quick-login port), data,
# cache and runtime folders all in the home, and the stub's CA trusted, for this shell and what
# it starts. The runtime folder holds the one-copy-per-user lock, so tests that run at the same
# time never meet through it.
use_home() {
  local home=$1
  mkdir -p "$home/.config/Peltrix" "$home/.local/share" "$home/.cache"
  mkdir -m 0700 -p "$home/run"
  printf "[General]\nServerIP=localhost\nServerPort=%s\n" "$tls" >"$home/.config/Peltrix/Peltrix.conf"
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
  export XDG_RUNTIME_DIR=$home/run PELTRIX_EXTRA_CA_FILE=$ca
}
