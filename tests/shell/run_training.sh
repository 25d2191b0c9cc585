#!/usr/bin/env bash
# The real program under a virtual X server, used as a user would: New with
# the keyboard, each dialog filled by selecting its text, typing and moving
# on with Tab, Space on Ok; the training to its end; Escape closes the
# results; F3 ends the program with status 0. Screenshots of the main window
# at start and after the training must differ in the cycle row.
#   run_training.sh QUARVEL [D]
# Exit status 77 means skipped (a tool is missing).
set -uo pipefail
quarvel=$(realpath "$1")
shift
steps=$(realpath "$(dirname "$0")/../../scripts/xdotool-steps.sh")
# shellcheck source=../../scripts/xdotool-steps.sh
source "$steps" || exit 1
skip_without xvfb-run xdotool import compare
enter_work_folder training
printf '0 0 0\n0 1 1\n1 0 1\n1 1 0\n' >xor.dat
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  quarvel=$0
  source "$1" || exit 1
  german=${2:-}
  if [[ -n $german ]]; then
    titles=("Parameter zum Training" "Parameter Lernrate/Fehler" "Parameter Anzahl pro Layer" "Ergebnisse")
  else
    titles=("Parameter Training" "Parameter Learning/Error" "Number Neurons per Layer" "Training Results")
  fi

  timeout 120 "$quarvel" $german &
  pid=$!
  main=$(await "start" "QUARVEL 1\.0") || exit 1
  chart=$(await "start" "QUARVEL 1\.0 Chart") || exit 1
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  # The frames side by side, the main window at the top left.
  eval "$(xdotool getwindowgeometry --shell "$main")"; mainX=$X; mainY=$Y; mainW=$WIDTH
  eval "$(xdotool getwindowgeometry --shell "$chart")"; chartX=$X
  (( mainX == 0 && mainY == 0 )) || fail "frames: the main window is at $mainX,$mainY"
  (( chartX >= mainX + mainW )) || fail "frames: the chart at x $chartX covers the main window (width $mainW)"
  sleep 0.5
  import -window "$main" start.png

  # New: the Dialog menu by its mnemonic, its first item by Return.
  menu d 0
  await "New: 1504" "${titles[0]}" >/dev/null || exit 1
  fill "$PWD/xor.dat" 4 3 2 1 7
  xdotool key space
  await "1504 Ok: 1503" "${titles[1]}" >/dev/null || exit 1
  fill 0.5 0.05 4
  xdotool key space
  await "1503 Ok: 1035" "${titles[2]}" >/dev/null || exit 1
  fill 3
  xdotool key Tab Tab Tab space  # past the three shown fields to Ok
  await "training: 1031" "${titles[3]}" >/dev/null || exit 1
  xdotool key Escape
  gone "Escape" "${titles[3]}"
  # With no window manager to hand it back, the program itself gives the
  # keyboard back to the main window.
  for try in $(seq 150); do
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$main" ]] && break
    sleep 0.2
  done
  [[ $(xdotool getwindowfocus 2>/dev/null) == "$main" ]] || fail "Escape: the main window has not the keyboard after 30 s"
  sleep 0.5
  import -window "$main" after.png

  # The cycle row (baseline 190 pels below the client'"'"'s top, under the
  # menu bar) shows the count of the run.
  pictures_differ "screenshots" 200x40+190+175 start.png after.png "the cycle row did not change"

  end_with_f3
  echo "trained through New, 1503, 1035 and 1031; F3 ended the program with status 0"
' "$quarvel" "$steps" "$@"
