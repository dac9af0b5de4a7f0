#!/usr/bin/env bash
# What a player sees and does, on the real backend under a virtual X display (run by
# run_smoke.sh), with nothing answering by itself: the program starts on the demo game and a
# scenario works it through x11_drive.
#   quit_question  the close box asks once: its text is in the font with no fallback glyph and
#                  the box matches its golden picture; Escape and Enter answer No, and Yes
#                  (reached by the arrows) quits with the orderly exit code
#   key_held_past_box  the Enter that answers a box, still held after the box has gone, is
#                  not seen held by the game (it would turn a page); the next press is
#   term_in_box    SIGTERM while the question is open ends the program as the orderly quit does
#   menu_keys      F10 and the arrows choose a draw speed, a mnemonic chooses 終了(&X)
#   menu_mouse     a press on a title, pointing opens a submenu, a click chooses
#   f12_tap        an F12 tap of 5 ms quits (three starts, three taps)
#   full_screen    Alt+Return on a display without an 800 x 600 mode covers the screen with the
#                  picture scaled, without a box, and comes back to the window
#   no_archives    a program folder without the archives: the exception box, after the game's
#                  window has gone, in a window of its own that names the folder; Enter ends it
# Every scenario also checks the window's name and that the sound library says nothing on
# stderr (the machine's own audio output is used: none under CI, so the game plays silent).
# Usage: player_smoke.sh SCENARIO QUORAL DEMO_FOLDER X11_DRIVE; prints "player smoke: done"
# when all went as it should.
set -u
scenario=$1 program=$2 demo=$3 drive=$4
unset QUORAL_AUTO_ANSWER SDL_AUDIODRIVER
game=$(mktemp -d)
pid=
trap '[[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null; rm -rf "$game"' EXIT

fail() {
  echo "player smoke: FAILED: $*"
  cat "$game/out.txt" 2>/dev/null
  exit 1
}

cp "$demo"/system.saf "$demo"/script.saf "$demo"/sound.saf "$game/" || exit 1
ln -s "$(readlink -f "$program")" "$game/quoral"

start() {
  QUORAL_DEBUG=1 "$game/quoral" >"$game/out.txt" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    grep -q 'Initial Start' "$game/out.txt" && break
    sleep 0.05
  done
  "$drive" wait QUORAL || fail "no window"
  "$drive" focus QUORAL
  "$drive" move QUORAL 20 500  # over the game's picture, away from every box and menu
}

boxes() { grep -c '^\[message box\]' "$game/out.txt"; }
# Waits until the count of boxes shown reaches $1.
wait_box() {
  for _ in $(seq 100); do
    [[ $(boxes) -ge $1 ]] && { sleep 0.3; return 0; }
    sleep 0.05
  done
  fail "box $1 never came"
}
# The program ends within a few seconds with the orderly quit's exit code.
expect_quit() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "still running"
  wait "$pid"
  code=$?
  pid=
  [[ $code -eq 1 ]] || fail "exit code $code"
}
still_running() {
  sleep 0.8
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
}

if [[ "$scenario" == no_archives ]]; then
  rm "$game"/*.saf
  QUORAL_DEBUG=1 "$game/quoral" >"$game/out.txt" 2>&1 &
  pid=$!
  wait_box 1
  grep -q "^Program folder: $(readlink -f "$game")" "$game/out.txt" || fail "the box names no folder"
  "$drive" wait QUORAL || fail "no box window"
  [[ "$("$drive" name QUORAL)" == "翠風物語 Exception Error" ]] || fail "not the exception box's window"
  "$drive" focus QUORAL
  "$drive" key Return
  expect_quit
  echo "player smoke: done"
  exit 0
fi
start
[[ "$("$drive" name QUORAL)" == "翠風物語" ]] || fail "the window's name is '$("$drive" name QUORAL)'"
case "$scenario" in
  quit_question)
    "$drive" close QUORAL
    wait_box 1
    grep -q '^\[message box\] 終了: 終了してもよろしいですか？' "$game/out.txt" || fail "not the quit question"
    grep -q 'no glyph' "$game/out.txt" && fail "a character of the box is not in the font"
    # The box, centred on the client area (800 x 600 below the 20-pixel bar).
    "$drive" golden QUORAL smoke/quit_question 273 260 254 120 || fail "the box differs from its picture"
    "$drive" key Escape
    still_running
    [[ $(boxes) -eq 1 ]] || fail "the close box asked again"
    "$drive" close QUORAL
    wait_box 2
    "$drive" key Return  # the default button: No
    still_running
    [[ $(boxes) -eq 2 ]] || fail "asked again after Enter"
    "$drive" close QUORAL
    wait_box 3
    "$drive" keys Left Return
    expect_quit
    ;;
  key_held_past_box)
    "$drive" close QUORAL
    wait_box 1
    held=$(grep -c 'PAD=' "$game/out.txt")
    "$drive" key Return 400  # the box ends at the press; the key stays down long after
    sleep 0.3
    still_running
    [[ $(grep -c 'PAD=' "$game/out.txt") -eq $held ]] || fail "the game saw the box's Enter held"
    "$drive" key Return 200
    sleep 0.3
    [[ $(grep -c 'PAD=' "$game/out.txt") -gt $held ]] || fail "the press after the box was not seen"
    kill -TERM "$pid"
    expect_quit
    ;;
  term_in_box)
    "$drive" close QUORAL
    wait_box 1
    kill -TERM "$pid"
    expect_quit
    [[ $(boxes) -eq 1 ]] || fail "asked again"
    grep -q '^SkipFrame=' "$game/quoral.ini" || fail "the settings were not written"
    ;;
  menu_keys)
    # システム > 描画速度 > ２倍速
    "$drive" keys F10 Down Right Down Return
    sleep 0.3
    # システム > 終了(&X) by its mnemonic: the quit question, answered No.
    "$drive" keys F10 Down x
    wait_box 1
    "$drive" key Escape
    still_running
    kill -TERM "$pid"
    expect_quit
    grep -q '^SkipFrame=2' "$game/quoral.ini" || fail "the draw speed was not chosen: $(cat "$game/quoral.ini")"
    ;;
  menu_mouse)
    # A press on システム opens it; pointing at 描画速度 opens its submenu; ４倍速 is clicked.
    "$drive" press QUORAL 30 10
    sleep 0.3
    "$drive" move QUORAL 60 32
    sleep 0.3
    "$drive" move QUORAL 200 32
    sleep 0.2
    "$drive" move QUORAL 200 72
    sleep 0.2
    "$drive" shot QUORAL "$game/menu.png"
    "$drive" press QUORAL 200 72
    sleep 0.3
    kill -TERM "$pid"
    expect_quit
    grep -q '^SkipFrame=4' "$game/quoral.ini" || fail "the draw speed was not chosen: $(cat "$game/quoral.ini")"
    ;;
  f12_tap)
    # A tap shorter than a frame; without its mend about every second one was lost.
    for run in 1 2 3; do
      [[ $run -gt 1 ]] && start
      "$drive" key F12 5
      expect_quit
    done
    ;;
  full_screen)
    read -r w h sw sh < <("$drive" size QUORAL)
    [[ "$w $h" == "800 620" ]] || fail "the window is ${w}x${h}"
    "$drive" key Alt_L+Return
    sleep 0.8
    read -r w h sw sh < <("$drive" size QUORAL)
    [[ "$w $h" == "$sw $sh" ]] || fail "full screen is ${w}x${h} on a ${sw}x${sh} screen"
    "$drive" key Alt_L+Return
    sleep 0.8
    read -r w h sw sh < <("$drive" size QUORAL)
    [[ "$w $h" == "800 620" ]] || fail "back in the window it is ${w}x${h}"
    [[ $(boxes) -eq 0 ]] || fail "a box came"
    kill -TERM "$pid"
    expect_quit
    ;;
  *) fail "no scenario $scenario" ;;
esac
grep -q 'Exception Error' "$game/out.txt" && fail "an exception"
grep -q '^ALSA lib' "$game/out.txt" && fail "the sound library spoke on stderr"
echo "player smoke: done"
