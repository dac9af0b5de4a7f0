#!/usr/bin/env bash
# The program itself on the real backend (run by run_smoke.sh): starts on a small game folder,
# opens its window, runs frames, and ends on SIGTERM as the orderly quit does: no question,
# the settings written, exit code 1.
# Usage: program_smoke.sh QUORAL SAFTOOL; prints "smoke: done" when all went as it should.
set -u
program=$1 saftool=$2
game=$(mktemp -d)
pid=
trap '[[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null; rm -rf "$game"' EXIT

wave() {
  printf 'RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x44\xac\x00\x00\x01\x00\x08\x00data\x08\x00\x00\x00\x80\x81\x82\x83\x84\x85\x86\x87' >"$1"
}
mkdir -p "$game/system" "$game/script" "$game/sound"
wave "$game/system/SUBMIT.WAV"
wave "$game/system/CANCEL.WAV"
printf '; start\n' >"$game/script/_start.txt"
printf 'x' >"$game/sound/none.txt"
for a in system script sound; do "$saftool" pack "$game/$a.saf" "$game/$a" >/dev/null || exit 1; done
ln -s "$(readlink -f "$program")" "$game/quoral"  # the program folder is the program's own

QUORAL_DEBUG=1 QUORAL_AUTO_ANSWER=yes "$game/quoral" >"$game/out.txt" 2>&1 &
pid=$!
for _ in $(seq 200); do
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
  ! grep -q 'message box' "$game/out.txt" && ! grep -q 'Exception Error' "$game/out.txt" &&
  grep -q '^SkipFrame=' "$game/quoral.ini"; then
  echo "smoke: done"
fi
