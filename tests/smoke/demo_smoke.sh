#!/usr/bin/env bash
# The demo on the real backend (run by run_smoke.sh): the program starts on the demo's archives,
# shows the brand picture, then after a click the title picture, after a click on the title
# the story's first page with its message typed out, and two clicks later the street with
# Chinatsu and its message: each is read back from the window and must be exactly the picture
# expected (the brand and title from the archive, the pages as the headless tests' golden
# pictures show them; the street without the window's buttons, which differ by a setting).
# Ends with a close request.
# Usage: demo_smoke.sh QUORAL SAFTOOL DEMO_FOLDER GOLDEN_FOLDER [LAST_LOOK_PNG]; prints
# "demo smoke: done" when all went as it should.
set -u
program=$1 saftool=$2 demo=$3 golden=$4 last_look=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/demo_window.sh"
game=$(mktemp -d)
pid=
trap '[[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null; rm -rf "$game"' EXIT

cp "$demo"/system.saf "$demo"/script.saf "$demo"/sound.saf "$game/"
ln -s "$(readlink -f "$program")" "$game/quoral"  # the program folder is the program's own
"$saftool" extract "$demo/script.saf" "$game/pictures" > /dev/null

QUORAL_DEBUG=1 QUORAL_AUTO_ANSWER=yes "$game/quoral" > "$game/out.txt" 2>&1 &
pid=$!
seen=()
if window_find; then
  if window_wait_for "$game/pictures/brand.png" 30 "$game/look.png"; then
    seen+=(brand)
    window_click 400 300
    if window_wait_for "$game/pictures/title/title.png" 30 "$game/look.png"; then
      seen+=(title)
      window_click 400 300
      if window_wait_for "$golden/first_page.png" 30 "$game/look.png"; then
        seen+=(first-page)
        window_click_on 400 300 30 "$game/look.png"
        window_click 400 300
        if window_wait_for "$golden/street.png" 30 "$game/look.png" 740x600+0+0; then
          seen+=(street)
        else
          echo "smoke: the street differs in $(pictures_differ "$golden/street.png" "$game/look.png" 740x600+0+0) pixels"
        fi
      else
        echo "smoke: the first page differs in $(pictures_differ "$golden/first_page.png" "$game/look.png") pixels"
      fi
    fi
  fi
  [[ -n "$last_look" && -f "$game/look.png" ]] && cp "$game/look.png" "$last_look"
fi
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
cat "$game/out.txt"
echo "smoke: seen ${seen[*]:-nothing}, exit code ${code}"
if [[ "${seen[*]:-}" == "brand title first-page street" ]] && ! grep -q 'Exception Error' "$game/out.txt"; then
  echo "demo smoke: done"
fi
