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
  # Ready once it holds its save lock (read from /proc/locks) and the record exists; a restart
  # finds the old record at once, so the lock is what says the game is up.
  for _ in $(seq 1 400); do
    [ -s "$save" ] && grep -q " $pid " /proc/locks && break
    sleep 0.05
  done
  sleep 0.3
  kill -TERM "$pid"
  wait "$pid"
}

start_and_stop
[ -s "$save" ] || { echo "no progress file at $save"; exit 1; }

# A second game on the same save path, while the first runs, says so and exits 3 without writing.
"$bin" --headless --save-path="$save" &
first_pid=$!
# Wait until the first game holds its lock, read from /proc/locks: probing with flock would take
# the lock itself for a moment, and a game starting in that moment would refuse to run.
lock_inode="$(stat -c %i "$save.lock")"
for _ in $(seq 1 200); do
  grep -q ":$lock_inode " /proc/locks && break
  sleep 0.05
done
before="$(sha256sum < "$save")"
set +e
second_out="$("$bin" --headless --save-path="$save")"
second_rc=$?
set -e
after="$(sha256sum < "$save")"
kill -TERM "$first_pid"
wait "$first_pid"
[ "$second_rc" = 3 ] || { echo "second game exited $second_rc, not 3"; exit 1; }
[ "$second_out" = "Tumblo sudah berjalan." ] || { echo "second game said: $second_out"; exit 1; }
[ "$before" = "$after" ] || { echo "the second game changed the record"; exit 1; }
if ls "$(dirname "$save")" | grep -q '\.tmp'; then echo "temporary files left"; exit 1; fi

grep -q '"version":4' "$save" || { echo "not a version-4 record"; cat "$save"; exit 1; }
grep -q '"settings":{' "$save" || { echo "no settings in the record"; exit 1; }
first="$(sha256sum < "$save")"
start_and_stop
second="$(sha256sum < "$save")"
[ "$first" = "$second" ] || { echo "the second start changed the record"; exit 1; }
echo "headless start: ok"
