# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the developer scripts (bash): a private virtual X server with a
# small window manager, since activation and focus between windows need one.
#
#   start_x_session [NUMBER]   the first free display from NUMBER (default:
#                              a random one from 90); exports DISPLAY.
#                              Returns 1 when the server does not come up.
#   stop_x_session             ends both again.

x_session_pids=()

start_x_session() {
  local n=${1:-$((90 + RANDOM % 400))}
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  x_session_pids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  # Without a server every window test would skip itself and a run would
  # still look green.
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "the virtual X server on :$n did not come up" >&2
    stop_x_session
    return 1
  fi
  openbox --sm-disable >/dev/null 2>&1 &
  x_session_pids+=($!)
  sleep 0.5
}

stop_x_session() {
  local p
  for p in "${x_session_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${x_session_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  x_session_pids=()
}
