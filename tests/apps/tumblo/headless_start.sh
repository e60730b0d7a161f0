#!/usr/bin/env bash
# End to end: the game started headless creates its progress file, stops cleanly on SIGTERM,
# and a second start loads the file without changing it.
set -euo pipefail
bin="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export TUMBLO_USER_DIR="$dir/user"
save="$dir/some/dir/progress.json"

start_and_stop() {
  "$bin" --headless --save-path="$save" &
  local pid=$!
  for _ in $(seq 1 200); do
    [ -s "$save" ] && break
    sleep 0.05
  done
  sleep 0.3
  kill -TERM "$pid"
  wait "$pid"
}

start_and_stop
[ -s "$save" ] || { echo "no progress file at $save"; exit 1; }
grep -q '"version":4' "$save" || { echo "not a version-4 record"; cat "$save"; exit 1; }
grep -q '"settings":{' "$save" || { echo "no settings in the record"; exit 1; }
first="$(sha256sum < "$save")"
start_and_stop
second="$(sha256sum < "$save")"
[ "$first" = "$second" ] || { echo "the second start changed the record"; exit 1; }
echo "headless start: ok"
