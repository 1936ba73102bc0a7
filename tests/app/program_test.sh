#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Black-box tests of the velkor binary: start-up, the first-start info
# dialog, the ways out of the program and the settings file "Velkor.cfg",
# each case in a fresh temporary directory, under the X display in DISPLAY
# with a window manager running (activation and the close request need one).
#
#   program_test.sh path/to/velkor
#
# Exit code 77 (skipped) when there is no display or no window manager.
set -u
export LC_ALL=C

app=$(readlink -f "${1:?usage: program_test.sh path/to/velkor}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() { echo "SKIP: $*"; exit 77; }
[ -n "${DISPLAY:-}" ] || skip "no DISPLAY"
for tool in xdotool wmctrl xdpyinfo xmessage cc pkg-config; do
  command -v "$tool" >/dev/null || skip "$tool missing"
done
xdpyinfo >/dev/null 2>&1 || skip "cannot open display $DISPLAY"
# A window manager started just before this script may still be coming up.
for _ in $(seq 30); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || skip "no window manager on $DISPLAY"

root=$(mktemp -d /tmp/velkor-progtest.XXXXXX)
chmod 755 "$root"
pid=
helper=
mounted=

cleanup() {
  stop_app
  stop_helper
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

# The probe reads labels and entries out of the running program; see
# program_probe.c.
probe=$root/probe.so
# shellcheck disable=SC2046
if ! cc -shared -fPIC -w -o "$probe" "$here/program_probe.c" $(pkg-config --cflags --libs gtk+-2.0); then
  # The tools are there (checked above): a probe that does not build is a
  # fault of ours, not a missing environment.
  echo "FAIL: the probe module does not build"
  exit 1
fi

# Main window, info dialog and the general error report (captioned with the
# program file's name).
main_title='^  Velkor -  V1\.00 $'
info_title='^ Info$'
report_title="^$(basename "$app")\$"
report_tail='\\r\\rPress OK to ignore and risk data corruption\.\\rPress Cancel to kill the program\.$'
no_write_msg='Konfigurationsdatei konnte nicht geschrieben werden!'

# Settings records: five x87 extended values, each in a 16-byte slot,
# in the order fmin, fmax, Cvmin, Cvmax, L. The defaults 13.95, 14.4, 5,
# 50, 1 come from the one stored copy in tests/data; the other set (7.25, 7.3, 12.5, 365,
# 2.2) encoded from the doubles' bits: significand = 1 << 63 | fraction << 11,
# exponent = double exponent - 1023 + 16383.
default_record=$(cd "$(dirname "${BASH_SOURCE[0]}")/../data" && pwd)/default.cfg
pad0='\x00\x00\x00\x00\x00\x00'
# Padding that is not zero must come back as it was read.
other_record="\
\x00\x00\x00\x00\x00\x00\x00\xE8\x01\x40\x01\x02\x03\x04\x05\x06\
\x00\x98\x99\x99\x99\x99\x99\xE9\x01\x40\xA1\xB2\xC3\xD4\xE5\xF6\
\x00\x00\x00\x00\x00\x00\x00\xC8\x02\x40\xFF\xFF\xFF\xFF\xFF\xFF\
\x00\x00\x00\x00\x00\x00\x80\xB6\x07\x40\x20\x20\x20\x20\x20\x20\
\x00\xD0\xCC\xCC\xCC\xCC\xCC\x8C\x00\x40\x7F\x80\x00\x01\xFE\xEF"
other_fields="fminFloatSpinEdit=7.25 fmaxFloatSpinEdit=7.30 vorhandenerDrehkoMinFloatSpinEdit=12.5
vorhandenerDrehkoMaxFloatSpinEdit=365.0 LFloatSpinEdit=2.20"
default_fields="fminFloatSpinEdit=13.95 fmaxFloatSpinEdit=14.40 vorhandenerDrehkoMinFloatSpinEdit=5.0
vorhandenerDrehkoMaxFloatSpinEdit=50.0 LFloatSpinEdit=1.00"

# ---- helpers ---------------------------------------------------------------

why=
fail() { why=$*; return 1; }

now_us() { echo "${EPOCHREALTIME/./}"; }
to_us() {
  local int=${1%%.*} frac=0
  [[ $1 == *.* ]] && frac=${1#*.}
  frac=${frac}000000
  echo $((10#${int:-0} * 1000000 + 10#${frac:0:6}))
}

# poll SECONDS COMMAND...: true as soon as COMMAND succeeds.
poll() {
  local end=$(($(now_us) + $(to_us "$1")))
  shift
  while :; do
    "$@" && return 0
    [ "$(now_us)" -ge "$end" ] && return 1
    sleep 0.05
  done
}

# stays SECONDS COMMAND...: true when COMMAND keeps succeeding that long.
stays() {
  local end=$(($(now_us) + $(to_us "$1")))
  shift
  while [ "$(now_us)" -lt "$end" ]; do
    "$@" || return 1
    sleep 0.05
  done
}

# start_app [PREFIX...]: starts the program in $work with the probe.
start_app() {
  : >"$log"
  chmod 666 "$log"
  (cd "$work" && GTK_MODULES=$probe VELKOR_PROBE_LOG=$log exec "$@" "$app" >>"$case_dir/out" 2>&1) &
  pid=$!
}

running() {
  local state
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || return 1
  [ "$state" != Z ]
}
ended() { ! running; }

# expect_exit SECONDS: the program ends in time with exit code 0.
expect_exit() {
  poll "$1" ended || fail "the program did not end" || return 1
  local rc=0
  wait "$pid" || rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "exit code $rc"
}

stop_app() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
  fi
}

# xsearch ARGS...: xdotool search, repeated when a window vanished while it
# walked the tree: xdotool then dies of the X error and lists nothing, which
# would read as "no such window" although the one we look for is up.
xsearch() {
  local out try
  for try in 1 2 3 4 5 6 7 8; do
    out=$(xdotool search "$@" 2>"$root/xsearch.err")
    grep -q 'X Error' "$root/xsearch.err" || break
    sleep 0.02
  done
  [ -n "$out" ] && echo "$out"
}

# window TITLE_RE: the visible window of the program with that title.
window() {
  local w
  for w in $(xsearch --onlyvisible --pid "$pid" --name "$1"); do
    [[ "$(xdotool getwindowname "$w" 2>/dev/null)" =~ $1 ]] && { echo "$w"; return 0; }
  done
  return 1
}
shown() { window "$1" >/dev/null; }
not_shown() { ! shown "$1"; }

# active TITLE_RE: the active window is the program's window of that title.
active() {
  local w
  w=$(xdotool getactivewindow 2>/dev/null) || return 1
  [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$pid" ] &&
    [[ "$(xdotool getwindowname "$w" 2>/dev/null)" =~ $1 ]]
}

# await_active TITLE_RE what: waits for that window to be up and active.
await_active() {
  poll 5 active "$1" || fail "$2 is not the active window (active: '$(xdotool getactivewindow getwindowname 2>/dev/null)')"
}

# A window of another client, to move the activation away from the program.
helper_title=velkor-progtest-helper
helper_window() { xsearch --onlyvisible --name "^$helper_title\$" | head -1; }
helper_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(helper_window)" ]; }
activate_helper() {
  if [ -z "$(helper_window)" ]; then
    xmessage -title "$helper_title" -geometry +0+0 helper >/dev/null 2>&1 &
    helper=$!
    poll 5 eval '[ -n "$(helper_window)" ]' || fail "helper window missing" || return 1
  fi
  xdotool windowactivate "$(helper_window)" 2>/dev/null
  poll 3 helper_active || fail "helper window not activated"
}
stop_helper() {
  if [ -n "$helper" ]; then
    kill "$helper" 2>/dev/null
    wait "$helper" 2>/dev/null
    helper=
  fi
}

activate() { xdotool windowactivate "$(window "$1")" 2>/dev/null; }
wm_close() { wmctrl -i -c "$(window "$main_title")"; }
keys() { xdotool key --delay 30 "$@"; }

# quit: "&Programm" > "&beenden" from the active main window.
quit_by_menu() {
  await_active "$main_title" "the main window" || return 1
  keys alt+p b
}

logged() { grep -Eq -- "$1" "$log"; }

# await_report TEXT_RE: the general error report with that message is up.
await_report() {
  poll 5 active "$report_title" || fail "no error report" || return 1
  poll 2 logged "^label $1$report_tail" ||
    fail "error report text: $(grep -E '^label .*Press OK' "$log" | head -1)"
}

# fields "name=text ...": the entry fields show these texts.
fields() {
  : >"$log"
  kill -USR1 "$pid"
  poll 3 logged '^dump-end$' || fail "no field dump" || return 1
  local pair
  for pair in $1; do
    grep -qx "entry ${pair%%=*} ${pair#*=}" "$log" ||
      fail "field ${pair%%=*}: expected '${pair#*=}', got '$(grep "^entry ${pair%%=*} " "$log" | cut -d' ' -f3-)'" ||
      return 1
  done
}

# only_cfg: the working directory holds Velkor.cfg and nothing else (no
# temporary file left behind by the save).
only_cfg() {
  local left
  left=$(ls -A "$work")
  [ "$left" = Velkor.cfg ] || fail "directory holds: $(echo $left)"
}

# The main window is up, active, and the info dialog stays away.
up_without_info() {
  await_active "$main_title" "the main window" || return 1
  stays 1.5 not_shown "$info_title" || fail "the info dialog came up by itself"
}

# ---- cases -----------------------------------------------------------------

case_first_start() {
  start_app
  await_active "$info_title" "the info dialog" || return 1
  shown "$main_title" || fail "main window not shown" || return 1
  fields "$default_fields" || return 1
  # While the dialog has not been closed, activating the main window hands
  # the activation back to the dialog.
  activate_helper || return 1
  activate "$main_title"
  await_active "$info_title" "the info dialog after activating the main window" || return 1
  stays 0.5 active "$info_title" || fail "the info dialog lost the activation" || return 1
  keys Return
  poll 3 not_shown "$info_title" || fail "Ok did not close the info dialog" || return 1
  activate_helper || return 1
  activate "$main_title"
  await_active "$main_title" "the main window after Ok" || return 1
  stays 1 active "$main_title" || fail "the main window lost the activation" || return 1
  not_shown "$info_title" || fail "the info dialog came back after Ok" || return 1
  wm_close
  expect_exit 5 || return 1
  cp "$default_record" "$case_dir/expected"
  cmp -s "$work/Velkor.cfg" "$case_dir/expected" ||
    fail "written file: $(od -An -tx1 "$work/Velkor.cfg" | tr -s ' \n' ' ')" || return 1
  only_cfg
}

case_restart_and_menu_quit() {
  cp "$default_record" "$work/Velkor.cfg"
  cp "$work/Velkor.cfg" "$case_dir/before"
  start_app
  up_without_info || return 1
  # "&Info" still shows the dialog, and Ok closes it again.
  keys alt+i
  await_active "$info_title" "the info dialog after Alt+I" || return 1
  keys Return
  poll 3 not_shown "$info_title" || fail "Ok did not close the info dialog" || return 1
  quit_by_menu || return 1
  expect_exit 5 || return 1
  cmp -s "$work/Velkor.cfg" "$case_dir/before" || fail "beenden changed the file" || return 1
  only_cfg || return 1

  # Quitting through the menu after a first start writes nothing.
  rm "$work/Velkor.cfg"
  start_app
  await_active "$info_title" "the info dialog" || return 1
  keys Return
  quit_by_menu || return 1
  expect_exit 5 || return 1
  [ -z "$(ls -A "$work")" ] || fail "beenden left files behind: $(ls -A "$work")"
}

case_round_trip() {
  printf "$other_record" >"$work/Velkor.cfg"
  cp "$work/Velkor.cfg" "$case_dir/before"
  start_app
  up_without_info || return 1
  fields "$other_fields" || return 1
  wm_close
  expect_exit 5 || return 1
  cmp -s "$work/Velkor.cfg" "$case_dir/before" ||
    fail "rewritten file: $(od -An -tx1 "$work/Velkor.cfg" | tr -s ' \n' ' ')" || return 1
  only_cfg
}

case_empty_file() {
  : >"$work/Velkor.cfg"
  start_app
  await_report 'Read past end of file\.' || return 1
  keys Return
  up_without_info || return 1
  fields "$default_fields" || return 1
  quit_by_menu || return 1
  expect_exit 5 || return 1
  [ -f "$work/Velkor.cfg" ] && [ ! -s "$work/Velkor.cfg" ] || fail "the empty file changed" || return 1

  # Cancel ends the program at once, with exit code 0.
  start_app
  await_report 'Read past end of file\.' || return 1
  keys Tab space
  expect_exit 3 || return 1
  [ ! -s "$work/Velkor.cfg" ] || fail "Cancel wrote the file"
}

case_longer_file() {
  printf "$other_record" >"$work/Velkor.cfg"
  cp "$work/Velkor.cfg" "$case_dir/first80"
  head -c 37 /dev/urandom >>"$work/Velkor.cfg"
  start_app
  up_without_info || return 1
  fields "$other_fields" || return 1
  wm_close
  expect_exit 5 || return 1
  cmp -s "$work/Velkor.cfg" "$case_dir/first80" ||
    fail "file after close: $(stat -c %s "$work/Velkor.cfg") bytes, not the first record" || return 1
  only_cfg
}

# Closes the first-start dialog, closes the main window and confirms the
# message that the settings could not be written.
close_unwritable() {
  await_active "$info_title" "the info dialog" || return 1
  keys Return
  await_active "$main_title" "the main window" || return 1
  wm_close
  poll 5 logged "^label $no_write_msg\$" || fail "no message '$no_write_msg'" || return 1
  poll 3 eval '! active "$main_title" && ! active "$info_title" && active .' ||
    fail "the message box is not the active window" || return 1
  keys Return
  expect_exit 5
}

case_directory() {
  mkdir "$work/Velkor.cfg"
  start_app
  close_unwritable || return 1
  [ -d "$work/Velkor.cfg" ] && [ -z "$(ls -A "$work/Velkor.cfg")" ] || fail "the directory changed" || return 1
  only_cfg
}

case_read_only_file() {
  local nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp)
  "${nobody[@]}" xdpyinfo >/dev/null 2>&1 || { why="SKIP: the display refuses user 65534"; return 2; }
  cp "$default_record" "$work/Velkor.cfg"
  cp "$work/Velkor.cfg" "$case_dir/before"
  chown 65534:65534 "$work" "$work/Velkor.cfg"
  chmod 0444 "$work/Velkor.cfg"
  start_app "${nobody[@]}"
  close_unwritable || return 1
  cmp -s "$work/Velkor.cfg" "$case_dir/before" || fail "the read-only file changed" || return 1
  [ "$(stat -c %a "$work/Velkor.cfg")" = 444 ] || fail "mode now $(stat -c %a "$work/Velkor.cfg")" || return 1
  only_cfg
}

case_symlink() {
  # The target is longer than a record, so writing through the link would
  # show in its bytes.
  cp "$default_record" "$case_dir/target.cfg"
  printf 'not part of the record' >>"$case_dir/target.cfg"
  cp "$case_dir/target.cfg" "$case_dir/before"
  ln -s "$case_dir/target.cfg" "$work/Velkor.cfg"
  start_app
  up_without_info || return 1
  wm_close
  expect_exit 5 || return 1
  [ -f "$work/Velkor.cfg" ] && [ ! -L "$work/Velkor.cfg" ] || fail "Velkor.cfg is still a link" || return 1
  cp "$default_record" "$case_dir/expected"
  cmp -s "$work/Velkor.cfg" "$case_dir/expected" || fail "Velkor.cfg is not the record" || return 1
  cmp -s "$case_dir/target.cfg" "$case_dir/before" || fail "the link target changed" || return 1
  only_cfg
}

# A FIFO blocks a reader until some writer comes: the window must come up all
# the same, as on a first start. The waits of close_unwritable bound a hang.
case_fifo() {
  mkfifo "$work/Velkor.cfg"
  start_app
  close_unwritable || return 1
  [ -p "$work/Velkor.cfg" ] || fail "the FIFO was replaced" || return 1
  only_cfg
}

case_link_to_fifo() {
  mkfifo "$case_dir/pipe"
  ln -s "$case_dir/pipe" "$work/Velkor.cfg"
  start_app
  await_active "$info_title" "the info dialog" || return 1
  keys Return
  await_active "$main_title" "the main window" || return 1
  fields "$default_fields" || return 1
  wm_close
  expect_exit 5 || return 1
  cp "$default_record" "$case_dir/expected"
  [ ! -L "$work/Velkor.cfg" ] && cmp -s "$work/Velkor.cfg" "$case_dir/expected" ||
    fail "Velkor.cfg is not the record" || return 1
  [ -p "$case_dir/pipe" ] || fail "the FIFO changed" || return 1
  only_cfg
}

# saved_in_place DIR_MODE: as user 65534, a root-owned 0666 file in a
# root-owned directory of that mode, which the user may write but not
# replace. It is longer than a record, so the save shows in its length.
saved_in_place() {
  local nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp)
  "${nobody[@]}" xdpyinfo >/dev/null 2>&1 || { why="SKIP: the display refuses user 65534"; return 2; }
  printf "$other_record" >"$work/Velkor.cfg"
  cp "$work/Velkor.cfg" "$case_dir/expected"
  head -c 37 /dev/urandom >>"$work/Velkor.cfg"
  chmod 0666 "$work/Velkor.cfg"
  chmod "$1" "$work"
  local inode
  inode=$(stat -c %i "$work/Velkor.cfg")
  start_app "${nobody[@]}"
  up_without_info || return 1
  fields "$other_fields" || return 1
  wm_close
  expect_exit 5 || return 1
  ! logged "^label $no_write_msg\$" || fail "the save was refused" || return 1
  cmp -s "$work/Velkor.cfg" "$case_dir/expected" ||
    fail "file after close: $(stat -c %s "$work/Velkor.cfg") bytes, not the record" || return 1
  [ "$(stat -c '%i %U %G %a' "$work/Velkor.cfg")" = "$inode root root 666" ] ||
    fail "file now $(stat -c '%i %U %G %a' "$work/Velkor.cfg"), was $inode root root 666" || return 1
  only_cfg
}
case_directory_not_writable() { saved_in_place 0755; }
case_sticky_directory() { saved_in_place 1777; }

case_disk_full() {
  mount -t tmpfs -o size=12k,mode=755 tmpfs "$work" 2>/dev/null || { why="SKIP: cannot mount a tmpfs"; return 2; }
  mounted=$work
  printf "$other_record" >"$work/Velkor.cfg"
  cp "$work/Velkor.cfg" "$case_dir/before"
  # Fill every page that is left, so no new data can be written.
  dd if=/dev/zero of="$work/filler" bs=4096 2>/dev/null
  dd if=/dev/zero of="$work/filler2" bs=1 count=1 2>/dev/null && { why="SKIP: cannot fill the tmpfs"; return 2; }
  rm -f "$work/filler2"
  start_app
  up_without_info || return 1
  wm_close
  await_report 'Disk Full\.' || return 1
  keys Return
  poll 3 not_shown "$report_title" || fail "OK did not close the error report" || return 1
  stays 1 shown "$main_title" ||
    fail "after OK the main window is gone (program $(running && echo still running || echo ended))" || return 1
  cmp -s "$work/Velkor.cfg" "$case_dir/before" || fail "the old file was damaged" || return 1
  [ "$(ls -A "$work" | tr '\n' ' ')" = "Velkor.cfg filler " ] ||
    fail "directory holds: $(ls -A "$work" | tr '\n' ' ')" || return 1
  activate "$main_title"
  quit_by_menu || return 1
  expect_exit 5 || return 1
  cmp -s "$work/Velkor.cfg" "$case_dir/before" || fail "the old file was damaged"
}

# ---- runner ----------------------------------------------------------------

passed=0
failed=0
n=0
run_case() {
  local name=$1 rc
  n=$((n + 1))
  case_dir=$root/c$n
  work=$case_dir/work
  log=$case_dir/probe.log
  mkdir -p "$work"
  chmod 755 "$case_dir"
  why=
  "case_$name"
  rc=$?
  stop_app
  stop_helper
  if [ -n "$mounted" ]; then
    umount "$mounted" 2>/dev/null
    mounted=
  fi
  if [ $rc -eq 0 ]; then
    echo "PASS $name"
    passed=$((passed + 1))
  elif [ $rc -eq 2 ]; then
    echo "$why ($name)"
  else
    echo "FAIL $name: $why"
    failed=$((failed + 1))
  fi
  rm -rf "$case_dir"
}

for c in first_start restart_and_menu_quit round_trip empty_file longer_file \
  directory read_only_file symlink fifo link_to_fifo directory_not_writable sticky_directory \
  disk_full; do
  run_case "$c"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
