# The steps of driving the real desktop program with xdotool as a user
# would, under a virtual X server; sourced by the scripts that do it
# (tests/shell/run_training.sh, run_commands.sh, scripts/chart-screenshot).
# The script that starts the virtual X server uses the first two functions;
# the script that runs under it, the others. It sets
#   pid           the program's process once it has started it;
#   main          the main window once await has found it (menu, end_with_f3);
#   fail_prefix   what a failure's line begins with (default "FAIL: ");
#   visible_only  non-empty: only shown windows count for await and gone.
# Each step that fails names the step ($1), ends the program and exits 1.
# shellcheck shell=bash disable=SC2154  # pid and main: the sourcing script's

# Exit status 77 (skipped) unless every tool named is installed.
skip_without() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

# Into a new folder /tmp/quarvel-$1-XXXXXX ($work), removed on exit, which
# also holds the program's runtime folder.
enter_work_folder() {
  work=$(mktemp -d "/tmp/quarvel-$1-XXXXXX") || exit 1
  trap 'rm -rf "$work"' EXIT
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  cd "$work" || exit 1
}

fail() {
  echo "${fail_prefix-FAIL: }$*" >&2
  # What was on the screen then: the titles of the shown windows.
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  shown: \"$(xdotool getwindowname "$id" 2>/dev/null)\"" >&2
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 1
}

# The ids of the windows titled exactly $1. A search that meets a window
# while it is destroyed fails at once with an X error, as if none matched:
# the caller asks again.
titled() {
  xdotool search ${visible_only:+--onlyvisible} --name "^$1\$" 2>/dev/null
}

# The window whose title is exactly $2, within 30 s, or a failure naming
# the step; it gets the focus, and its id is printed.
await() {
  local id="" _
  for _ in $(seq 300); do
    id=$(titled "$2" | head -n 1)
    [[ -n $id ]] && break
    sleep 0.1
  done
  [[ -n $id ]] || fail "$1: no window \"$2\" after 30 s"
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  echo "$id"
}

# Until no window is titled exactly $2 (30 s at most): two searches 0.2 s
# apart that find none, since one that failed on an X error finds none too.
gone() {
  local _ absent=0
  for _ in $(seq 150); do
    if [[ -z $(titled "$2") ]]; then
      (( ++absent == 2 )) && return 0
    else
      absent=0
    fi
    sleep 0.2
  done
  fail "$1: \"$2\" still open after 30 s"
}

# Selects the focused field's text, types over it, moves on with Tab; "-"
# leaves a field as it is.
fill() {
  local text
  for text in "$@"; do
    if [[ $text != - ]]; then
      xdotool key ctrl+a
      xdotool type --delay 20 "$text"
    fi
    xdotool key Tab
  done
}

# A file box titled $2: the name $3 typed into its name field, Return to
# open it.
choose() {
  await "$1" "$2" >/dev/null || exit 1
  # A file box takes keys only once its name field has the focus, a moment
  # after the window shows; what it already holds is typed over.
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
  xdotool key Return
  gone "$1" "$2"
}

# The main window focused, a menu by its mnemonic $1, then the item $2
# steps down from the first one that is enabled.
menu() {
  local k
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key "alt+$1"
  sleep 0.5
  for ((k = 0; k < $2; ++k)); do xdotool key Down; done
  xdotool key Return
}

# A failure naming the step $1 unless the pictures $3 and $4 differ inside
# the crop $2 (WxH+X+Y); $5 says what did not change.
pictures_differ() {
  local count
  count=$(compare -metric AE -crop "$2" "$3" "$4" null: 2>&1)
  [[ $count =~ ^[0-9]+$ ]] || fail "$1: compare said \"$count\""
  (( count > 0 )) || fail "$1: $5"
}

# F3 in the main window until the program has gone (30 s at most); a
# window titled $1 (if given) that shows meanwhile, such as the results of
# a training that has ended, is closed with Escape first. A failure unless
# the program ended with status 0.
end_with_f3() {
  local _ box status
  for _ in $(seq 150); do
    kill -0 "$pid" 2>/dev/null || break
    if [[ -n ${1-} ]] && box=$(visible_only=1 titled "$1" | head -n 1) && [[ -n $box ]]; then
      xdotool windowfocus --sync "$box" 2>/dev/null
      xdotool key Escape 2>/dev/null
    else
      xdotool windowfocus "$main" 2>/dev/null
      xdotool key F3 2>/dev/null
    fi
    sleep 0.2
  done
  wait "$pid"
  status=$?
  (( status == 0 )) || { echo "${fail_prefix-FAIL: }F3: exit status $status, expected 0" >&2; exit 1; }
}
