#!/usr/bin/env bash
# The sunspot example: series, new, propagate (one year ahead), propagate
# --runs (many years from the end of training), virtual, and compare for each.
#   run.sh [QUARVEL-CLI] [OUTPUT-FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cli=${1:-$root/build/release/cli/quarvel-cli}
out=${2:-$root/out/sunspots}
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")
mkdir -p "$out"
cd "$out"

step() { printf '\n== %s\n' "$*"; }

# Windows of 12 inputs and 1 target: window w (from 0) ends with the year
# 1700 + w + 12, so the windows whose target is 1920 or earlier are w = 0..208.
step "series: 12 years in, the next year out; training windows up to 1920"
"$cli" series --input "$here/sunspots-yearly.csv" --column 2 --inputs 12 --outputs 1 \
  --train-count 209 --training train.dat --propagation later.dat --real real.dat --origin origin.dat |
  tee series.txt
# The range that series scaled from, for compare to show the sunspot numbers.
scale=$(sed -n 's/.*(compare --scale \(.*\))$/\1/p' series.txt)

step "new: 12 inputs, a hidden layer of 6 (bias unit and 5 logistic units), 1 output"
"$cli" new --training train.dat --observations 209 --inputs 12 --outputs 1 --hidden 6 \
  --seed 1 --learn-rate 0.5 --tolerance 0.05 --save sunspots.str

step "propagate: one year ahead, 1921-2008"
"$cli" propagate --structure sunspots.str --data later.dat --result later.erg

step "propagate --runs 10: from the end of training, 1921 and ten years after it"
"$cli" propagate --structure sunspots.str --data origin.dat --result forecast.erg --runs 10

step "virtual: 25 steps, each slides the training window a year on and retrains"
mkdir -p virtual
"$cli" virtual --structure sunspots.str --training train.dat --observations 209 \
  --learn-rate 0.5 --tolerance 0.05 --steps 25 --dir virtual --save sunspots-virtual.str

step "compare: one year ahead"
"$cli" compare --real real.dat --result later.erg --scale "$scale"
step "compare: many years from the end of training"
"$cli" compare --real real.dat --result forecast.erg --scale "$scale"
step "compare: the virtual loop"
"$cli" compare --real real.dat --virtual-dir virtual --scale "$scale"

printf '\nThe files of this example are in %s\n' "$out"
