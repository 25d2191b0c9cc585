#!/usr/bin/env bash
# The sunspot split of the literature, measured with quarvel-cli evaluate: 12
# years in, the next year out; training targets 1712-1920, test spans
# 1921-1955 and 1956-1979; ARV = MSE over the variance of the values
# 1700-1979. Once with a 12-8-1 network as given, once with --select, which
# chooses the hidden size, the weight elimination and one network or an
# ensemble of 8 by rolling-origin scores inside the training span. Prints one
# table of both and the two baselines and draws docs/sunspots-forecast.png.
#   evaluate.sh [QUARVEL-CLI] [OUTPUT-FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cli=${1:-$root/build/release/cli/quarvel-cli}
out=${2:-$root/out/sunspots-evaluate}
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")
picture=$root/docs/sunspots-forecast.png
mkdir -p "$out"
cd "$here"

# The network as given: a bias unit and 8 logistic hidden units, trained to
# its cycle limit (tolerance 0: every pattern is learned in every cycle).
# The step size 0.05 is the one of 0.05, 0.1, 0.25 and 0.5 whose best
# rolling-origin score under --select was lowest: chosen inside the training
# span, as --select chooses.
common=(--input sunspots-yearly.csv --column 2 --year-column 1 --inputs 12
  --train 1712:1920 --test 1921:1955 --test 1956:1979
  --seed 1 --learn-rate 0.05 --tolerance 0 --max-cycles 4000)

printf '== evaluate: 12-8-1 as given\n'
"$cli" evaluate "${common[@]}" --hidden 9 | tee "$out/plain.txt"
printf '\n== evaluate --select: the choice made inside the training span\n'
"$cli" evaluate "${common[@]}" --hidden 9 --select \
  --plot "$picture" --plot-from 1880 | tee "$out/select.txt"

# One table: the ARV (against the variance of 1700-1979) of each forecast
# per span, from the two reports' lines "span n forecast MSE ARV ...".
arv() {  # file forecast span
  awk -v f="$2" -v s="$3" '$1 == s && $3 == f { printf "%.3f", $5 }' "$1"
}
row() {  # label file forecast
  printf '| %-38s | %6s | %9s | %9s |\n' "$1" "$(arv "$2" "$3" train)" \
    "$(arv "$2" "$3" 1921:1955)" "$(arv "$2" "$3" 1956:1979)"
}
chosen=$(sed -n 's/^chosen: //p' "$out/select.txt")
{
  printf '| one year ahead, ARV                     | train  | 1921–1955 | 1956–1979 |\n'
  printf '|----------------------------------------|-------:|----------:|----------:|\n'
  row "network 12-8-1, as given" "$out/plain.txt" network
  row "network, --select" "$out/select.txt" network
  row "persistence (next year = this year)" "$out/plain.txt" persistence
  row "linear AR(12), least squares" "$out/plain.txt" AR
  printf '\n--select chose: %s\n' "$chosen"
} | tee "$out/table.md"
printf '\nThe reports are in %s; the picture is %s\n' "$out" "$picture"
