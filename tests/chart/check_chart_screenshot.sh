#!/usr/bin/env bash
# The chart of a real training: scripts/chart-screenshot drives the program
# under Xvfb (Default 10 by 1 in 10 x 9 cells, 88 real results, Compare Data,
# Prop. Load, Open), and its picture must show what a user would see there:
# the red background at an empty spot, the label, dark blue bars from x = 10
# in at least 10 rows, the grid's lines, a cross in some cell, and white only
# in cell 90 (1957's 0.900000 is the one real result equal to a cell's value).
#   check_chart_screenshot.sh BUILD-DIR
# Exit status 77 means skipped (a tool is missing).
set -uo pipefail
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)

for tool in xvfb-run xdotool import convert identify; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d /tmp/quarvel-chart-check-XXXXXX)
trap 'rm -rf "$work"' EXIT
if ! QUARVEL_BUILD=$build "$root/scripts/chart-screenshot" "$work/chart.png"; then
  echo "FAIL: scripts/chart-screenshot did not make its picture"
  exit 1
fi

# Every pel as "x,y: (r,g,b)  #RRGGBB ..."; the checks use client pels with
# the origin at the bottom left, as the chart draws them.
convert "$work/chart.png" txt:- | awk '
  NR == 1 { split($5, size, ","); width = size[1]; height = size[2]; next }
  {
    split($1, xy, /[,:]/)
    pel[xy[1], height - 1 - xy[2]] = $3
  }
  function inked(colour) { return colour == "#000080" || colour == "#FFFFFF" }
  function check(ok, what) {
    printf "%s: %s\n", ok ? "ok" : "FAIL", what
    if (!ok) failed = 1
  }
  END {
    red = "#FF0000"; blue = "#000080"; white = "#FFFFFF"
    check(width == 480 && height == 520, "the client is 480 x 520 (" width " x " height ")")
    others = 0
    for (x = 0; x < width; ++x) for (y = 0; y < height; ++y) {
      colour = pel[x, y]
      others += colour != red && colour != blue && colour != white
    }
    check(others == 0, "only red, dark blue and white, no blended text (" others " other pels)")
    check(pel[465, 480] == red && pel[300, 400] == red, "red at the empty spots (465, 480) and (300, 400)")

    label = 0
    for (x = 1; x < 141; ++x) for (y = 0; y < 15; ++y) label += pel[x, y] == blue
    check(label > 0, "the label below y = 15 (" label " dark blue pels)")

    rows = 0; offset = 0
    for (i = 1; i <= 99; ++i) {
      if (pel[10, 10 + 5 * i] == blue) ++rows
      if (pel[9, 10 + 5 * i] != red) ++offset
    }
    check(rows >= 10, "dark blue bars at x = 10 in " rows " rows (10 or more)")
    check(offset == 0, "no bar starts left of x = 10 (" offset " rows do)")

    lines = 0
    for (k = 0; k <= 10; ++k) lines += pel[150 + 30 * k, 27] == blue
    for (k = 0; k <= 9; ++k) lines += pel[437, 20 + 30 * k] == blue
    check(lines == 21, "the grid: 11 vertical and 10 horizontal lines (" lines " found)")
    check(pel[465, 27] == red && pel[437, 305] == red, "nothing of the grid beyond 10 columns and 9 rows")

    # Cells top row first: row r (0 .. 8), column c (0 .. 9), text point P =
    # (155 + 30c, 20 + 30(8 - r) + 12). A cross sets P + (13, 12) on its
    # rising and P + (7, 12) on its falling line, above the digits.
    crosses = 0; halves = 0
    for (r = 0; r <= 8; ++r) for (c = 0; c <= 9; ++c) {
      px = 155 + 30 * c; py = 20 + 30 * (8 - r) + 12
      rising = inked(pel[px + 13, py + 12]); falling = inked(pel[px + 7, py + 12])
      crosses += rising && falling; halves += rising != falling
    }
    check(crosses >= 1, "crosses in " crosses " cells (1 or more)")
    check(halves == 0, "every cross has both lines (" halves " cells with one)")

    inCell90 = 0; elsewhere = 0
    for (x = 151; x < 450; ++x) for (y = 21; y < 290; ++y) {
      if (pel[x, y] != white) continue
      if (x < 180 && y < 50) ++inCell90; else ++elsewhere
    }
    check(inCell90 > 0, "white in cell 90 (" inCell90 " pels)")
    check(elsewhere == 0, "white nowhere else in the grid (" elsewhere " pels)")
    exit failed
  }'
