#!/usr/bin/env bash
# Training a 12-8-1 network on the yearly sunspot series with the batch front
# end: wall time and peak memory for runs of 400, 4000 and 32000 cycles. The
# memory of a run is the network and the pattern buffer, so the peak must not
# grow with the cycles.
#   bench/sunspots.sh [QUARVEL-CLI] [SERIES-CSV]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bench/cli/quarvel-cli}
series=${2:-$root/examples/sunspots/sunspots-yearly.csv}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 12 years in, the next year out, scaled to 0.1..0.9: every window trains.
values=$(($(wc -l <"$series") - 1))
windows=$((values - 12))
"$cli" series --input "$series" --column 2 --inputs 12 --outputs 1 --train-count "$windows" \
  --training "$work/train.dat" >/dev/null

printf '%8s %10s %14s %12s\n' cycles "wall s" "peak RSS KiB" "cups"
for cycles in 400 4000 32000; do
  # Tolerance 0: no cycle is ever within it, so exactly `cycles` cycles run
  # (the limit test lets one cycle more than --max-cycles run).
  /usr/bin/time -v -o "$work/time.txt" "$cli" new --training "$work/train.dat" \
    --observations "$windows" --inputs 12 --outputs 1 --hidden 9 --seed 1 \
    --learn-rate 0.5 --tolerance 0 --max-cycles $((cycles - 1)) --save "$work/net.str" >/dev/null
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  # Connections that influence an output: (12 + 1) * 8 + (8 + 1) * 1.
  cups=$(awk -v c="$cycles" -v p="$windows" -v t="$wall" 'BEGIN { printf "%.3g", 113 * c * p / t }')
  printf '%8d %10s %14s %12s\n' "$cycles" "$wall" "$rss" "$cups"
done
