# The game's window on an X display, worked as a person would (sourced by the demo's smoke test
# and by scripts/screenshot): pictures of its 800 x 600 client area, clicks held for a tenth of a
# second (a shorter one can fall between two frames), and waits for a given picture or for the
# window to stand still. Needs xdotool and ImageMagick (import, compare).

# Finds the program's window (waiting for it) and sets client_x, client_y: the client area is
# the window's bottom 800 x 600, below the menu bar.
window_find() {
  local id
  id=$(timeout 30 xdotool search --sync --classname quoral | head -1) || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  client_x=$X
  client_y=$((Y + HEIGHT - 600))
}

# window_shot FILE: the client area as a PNG.
window_shot() {
  import -window root -crop "800x600+${client_x}+${client_y}" +repage "$1"
}

# window_click X Y: a left click at a client point.
window_click() {
  xdotool mousemove $((client_x + $1)) $((client_y + $2)) mousedown 1 sleep 0.1 mouseup 1
}

# pictures_differ A B [GEOMETRY]: the number of pixels in which two pictures (or the given
# part of both) differ.
pictures_differ() {
  if [[ -n "${3:-}" ]]; then
    compare -metric AE "$1[$3]" "$2[$3]" null: 2>&1
  else
    compare -metric AE "$1" "$2" null: 2>&1
  fi
}

# window_wait_for PICTURE SECONDS SHOT [GEOMETRY]: until the client area (or that part of it)
# shows exactly PICTURE; the last look is left in SHOT. Fails when the time runs out.
window_wait_for() {
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    window_shot "$3"
    [[ "$(pictures_differ "$1" "$3" "${4:-}")" == 0 ]] && return 0
    sleep 0.1
  done
  return 1
}

# window_wait_change PICTURE SECONDS SHOT: until the client area no longer shows PICTURE.
window_wait_change() {
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    window_shot "$3"
    [[ "$(pictures_differ "$1" "$3")" != 0 ]] && return 0
    sleep 0.1
  done
  return 1
}

# window_click_on X Y SECONDS SHOT: a click, then the wait for what it changes to stand still.
window_click_on() {
  window_shot "$4.clicked.png"
  window_click "$1" "$2"
  window_wait_change "$4.clicked.png" "$3" "$4" && window_wait_still "$3" "$4"
  local ok=$?
  rm -f "$4.clicked.png"
  return $ok
}

# window_wait_still SECONDS SHOT: until two looks half a second apart are the same, the right
# edge with the window's buttons and the blinking page icon left out; the last look is left
# in SHOT. Fails when the time runs out.
window_wait_still() {
  local end=$((SECONDS + $1)) before="$2.before.png"
  window_shot "$before"
  while ((SECONDS < end)); do
    sleep 0.5
    window_shot "$2"
    [[ "$(pictures_differ "$before" "$2" 740x600+0+0)" == 0 ]] && rm -f "$before" && return 0
    mv -f "$2" "$before"
  done
  rm -f "$before"
  return 1
}
