#!/usr/bin/env bash
# The shipped program's dynamic dependencies: Qt's widgets, never Qt's test
# library (the tests' seams live in a library only the tests link).
#   check_links.sh QUARVEL
set -uo pipefail
program=$1
if ! needed=$(readelf -d "$program" | grep '(NEEDED)'); then
  echo "FAIL: readelf shows no dependencies of $program"
  exit 1
fi
echo "$needed"
if ! grep -q 'libQt6Widgets' <<<"$needed"; then
  echo "FAIL: $program does not name libQt6Widgets, so this check sees the wrong file"
  exit 1
fi
if grep -q 'libQt6Test' <<<"$needed"; then
  echo "FAIL: $program links Qt's test library"
  exit 1
fi
