#!/usr/bin/env bash
# The real program under a virtual X server, used as a user would, on the
# sunspot example's files (made by quarvel-cli series and new): Prop. Load
# through both file boxes, 1033 with one run, Save under a long name, Default
# switching to German, F3. The result file must equal what quarvel-cli
# propagate writes, the saved file the structure file that was opened, and a
# screenshot of the main window after the switch must differ from the English
# one in the heading row.
#   run_commands.sh QUARVEL QUARVEL-CLI SUNSPOTS-CSV
# Exit status 77 means skipped (a tool is missing).
set -uo pipefail
quarvel=$(realpath "$1")
cli=$(realpath "$2")
csv=$(realpath "$3")
steps=$(realpath "$(dirname "$0")/../../scripts/xdotool-steps.sh")
# shellcheck source=../../scripts/xdotool-steps.sh
source "$steps" || exit 1
skip_without xvfb-run xdotool import compare
enter_work_folder commands

# The example's first steps: 12 years in, the next year out; a network of 12
# inputs, a hidden layer of 6 and 1 output.
"$cli" series --input "$csv" --column 2 --inputs 12 --outputs 1 --train-count 209 \
  --training train.dat --propagation later.dat --real real.dat --origin origin.dat >/dev/null || exit 1
"$cli" new --training train.dat --observations 209 --inputs 12 --outputs 1 --hidden 6 \
  --seed 1 --learn-rate 0.5 --tolerance 0.05 --max-cycles 300 --save sunspots.str >/dev/null || exit 1
"$cli" propagate --structure sunspots.str --data later.dat --result cli.erg --runs 1 >/dev/null || exit 1

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  quarvel=$0
  source "$1" || exit 1

  timeout 120 "$quarvel" &
  pid=$!
  main=$(await "start" "QUARVEL 1\.0") || exit 1
  await "start" "QUARVEL 1\.0 Chart" >/dev/null || exit 1
  sleep 0.5
  import -window "$main" english.png

  # Prop. Load: the third item of the Dialog menu; both boxes, then 1033.
  menu d 2
  choose "Prop. Load: structure box" "Structure/Weight File" "$PWD/sunspots.str"
  choose "Prop. Load: propagation box" "Propagation Data File" "$PWD/later.dat"
  await "Prop. Load: 1033" "File for propagation results" >/dev/null || exit 1
  fill "$PWD/result.erg" 1
  xdotool key space
  gone "1033 Ok" "File for propagation results"
  [[ -f result.erg ]] || fail "1033 Ok: no result.erg"

  # Save: the ninth item, now that 1033 has enabled Propagate to Save.
  menu d 8
  await "Save: 1032" "Store Structure of Network" >/dev/null || exit 1
  fill "$PWD/sunspot network saved.str"
  xdotool key space
  gone "1032 Ok" "Store Structure of Network"

  # Default: the second item of the Option menu; the focus starts in the
  # language field, twelve fields follow it, then Ok.
  menu o 1
  await "Default: 1220" "Parameter for presentation" >/dev/null || exit 1
  fill D
  xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
  gone "1220 Ok" "Parameter for presentation"
  sleep 0.5
  import -window "$main" german.png

  # The heading row: the top of the client under the menu bar.
  pictures_differ "screenshots" 560x24+0+18 english.png german.png \
    "the heading row did not change after the switch to German"

  end_with_f3
' "$quarvel" "$steps" || exit 1

cmp -s result.erg cli.erg || { echo "FAIL: result.erg differs from what quarvel-cli propagate wrote"; exit 1; }
cmp -s "sunspot network saved.str" sunspots.str ||
  { echo "FAIL: the saved structure file differs from the one opened"; exit 1; }
echo "Prop. Load, 1033, Save under a long name, Default to German and F3: files equal quarvel-cli's"
