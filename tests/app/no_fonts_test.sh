#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The velkor binary on a machine without fonts: a font configuration that
# names no font directory. The font system then hands back sizes of tens of
# thousands of pixels, or whatever is in memory; the window must still come
# up at the size of its layout, as it does with fonts.
#
#   no_fonts_test.sh path/to/velkor
#
# Exit code 77 (skipped) when there is no display.
set -u
export LC_ALL=C

app=$(readlink -f "${1:?usage: no_fonts_test.sh path/to/velkor}")
skip() { echo "SKIP: $*"; exit 77; }
[ -n "${DISPLAY:-}" ] || skip "no DISPLAY"
for tool in xdotool xwininfo xdpyinfo; do command -v "$tool" >/dev/null || skip "$tool missing"; done
xdpyinfo >/dev/null 2>&1 || skip "cannot open display $DISPLAY"

root=$(mktemp -d /tmp/velkor-nofonts.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

cat >"$root/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$root/cache</cachedir></fontconfig>
CONF

# size_of [ENV...]: starts the program, prints the client size of its main
# window (WIDTHxHEIGHT) once it is mapped, and ends the program.
size_of() {
  local work
  work=$(mktemp -d "$root/run.XXXXXX")
  (cd "$work" && exec env "$@" "$app") >"$work/out" 2>&1 &
  pid=$!
  local id= size=
  for _ in $(seq 100); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name '^  Velkor -  V1\.00 $' 2>/dev/null | head -1)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$id" ]; then
    size=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  echo "${size:-none}"
}

fonts=$(size_of LC_ALL=C.UTF-8)
echo "with fonts: $fonts"
[ "$fonts" != none ] || { echo "FAIL: no window with fonts"; exit 1; }
fonts_h=${fonts#*x}
status=0
# The sizes without fonts are whatever lies in memory: look more than once,
# in a UTF-8 locale (in the C locale the font system happens to measure
# nothing at all and the fault does not show).
for run in 1 2 3; do
  bare=$(size_of LC_ALL=C.UTF-8 FONTCONFIG_FILE="$root/fonts.conf")
  echo "without fonts, run $run: $bare"
  if [ "$bare" = none ]; then
    echo "FAIL: no window without fonts"
    status=1
    continue
  fi
  w=${bare%x*} h=${bare#*x}
  # The layout's 1086 x 437 client area below a menu bar of one line.
  if [ "$w" -ne 1086 ] || [ "$h" -lt 456 ] || [ "$h" -gt $((fonts_h + 4)) ] || [ "$h" -lt $((fonts_h - 4)) ]; then
    echo "FAIL: window $bare without fonts, $fonts with them"
    status=1
  fi
done
exit $status
