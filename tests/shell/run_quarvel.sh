#!/usr/bin/env bash
# Runs the real desktop program.
#   run_quarvel.sh no-display QUARVEL   without any display: the reason on
#                                       standard error, exit status 1
#   run_quarvel.sh xvfb QUARVEL [ARGS]  under a virtual X server: waits for the
#                                       main and the chart window by their
#                                       titles, presses F3 in the main window
#                                       and expects exit status 0
# Exit status 77 means skipped (a tool is missing).
set -uo pipefail
mode=$1
quarvel=$2
shift 2

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/quarvel-runtime-XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"

case $mode in
  no-display)
    errors=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quarvel" 2>&1 >/dev/null)
    status=$?
    echo "stderr: $errors"
    if (( status != 1 )); then
      echo "FAIL: exit status $status, expected 1"
      exit 1
    fi
    if [[ $errors != *DISPLAY* ]]; then
      echo "FAIL: the message does not name the missing display"
      exit 1
    fi
    exit 0
    ;;
  xvfb)
    for tool in xvfb-run xdotool; do
      if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
      fi
    done
    # The inner script gets the program and its arguments as $0 and $@.
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      timeout 60 "$0" "$@" &
      pid=$!
      main=$(timeout 30 xdotool search --sync --name "^QUARVEL 1\.0$" | head -n 1)
      chart=$(timeout 30 xdotool search --sync --name "^QUARVEL 1\.0 Chart$" | head -n 1)
      if [[ -z $main || -z $chart ]]; then
        echo "FAIL: windows found: main \"$main\", chart \"$chart\""
        kill "$pid"
        wait "$pid"
        exit 1
      fi
      # Pressed again until the program has gone, in case the first press
      # came before the window took the keyboard. The release of the last
      # press may find the window gone; xdotool then complains.
      for try in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        xdotool key --window "$main" F3 2>/dev/null
        sleep 0.2
      done
      wait "$pid"
      status=$?
      if (( status != 0 )); then
        echo "FAIL: exit status $status, expected 0"
        exit 1
      fi
      echo "both windows appeared; F3 ended the program with status 0"
    ' "$quarvel" "$@"
    ;;
  *)
    echo "usage: run_quarvel.sh no-display|xvfb QUARVEL [ARGS]" >&2
    exit 2
    ;;
esac
