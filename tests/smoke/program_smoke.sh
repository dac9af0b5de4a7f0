#!/usr/bin/env bash
# The program itself on the real backend (run by run_smoke.sh): starts on the demo game, opens
# its window, runs the brand screen into the game, and ends on SIGTERM as the orderly quit
# does: no question, the settings written, exit code 1.
# Usage: program_smoke.sh QUORAL DEMO_FOLDER; prints "smoke: done" when all went as it should.
set -u
program=$1 demo=$2
game=$(mktemp -d)
pid=
trap '[[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null; rm -rf "$game"' EXIT

cp "$demo"/system.saf "$demo"/script.saf "$demo"/sound.saf "$game/"
ln -s "$(readlink -f "$program")" "$game/quoral"  # the program folder is the program's own

QUORAL_DEBUG=1 QUORAL_AUTO_ANSWER=yes "$game/quoral" >"$game/out.txt" 2>&1 &
pid=$!
for _ in $(seq 300); do
  grep -q 'Initial Start' "$game/out.txt" && break
  sleep 0.1
done
sleep 1
geometry=$(xwininfo -root -tree | grep -c '800x6[0-9][0-9]+')
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
cat "$game/out.txt"
echo "smoke: window ${geometry}, exit code ${code}"
if [[ $geometry -ge 1 && $code -eq 1 ]] && grep -q 'DirectX=700' "$game/out.txt" &&
  grep -q 'Initial Start' "$game/out.txt" && ! grep -q 'message box' "$game/out.txt" &&
  ! grep -q 'Exception Error' "$game/out.txt" && grep -q '^SkipFrame=' "$game/quoral.ini"; then
  echo "smoke: done"
fi
