#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps the layers honest: each folder includes only the layers below it,
# and velkor-calc never links the toolkit.
#   layers_test.sh SOURCE_DIR VELKOR_CALC
set -uo pipefail
src=$1
calc=$2
fail=0

# folder, then the include patterns it must not use
check() {
  local dir=$1 pattern=$2 why=$3 hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$src/$dir")
  if [ -n "$hits" ]; then
    echo "$dir/ $why:"
    echo "$hits" | sed "s#^$src/#    #"
    fail=1
  fi
}

graphics='gtk/|gdk/|gdk-pixbuf/|cairo|pango/|glib|gio/|X11/'
check core "$graphics|app/|draw/|settings/|cli/|resources/" "must stay free of graphics and of the layers above it"
check settings "$graphics|app/|draw/|cli/|resources/" "may use the core only"
check draw "gtk/|gdk/|gdk-pixbuf/|X11/|app/|settings/|cli/|resources/" "may use cairo, pango and the core, never the toolkit"
check cli "gtk/|gdk/|gdk-pixbuf/|X11/|app/|resources/" "may use the core and the drawing layer, never the toolkit"

needed=$(readelf -d "$calc" 2>/dev/null | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
if [ -z "$needed" ] && ! readelf -h "$calc" >/dev/null 2>&1; then
  echo "cannot read $calc"
  fail=1
fi
if echo "$needed" | grep -E '^lib(gtk|gdk)-'; then
  echo "velkor-calc links the toolkit (above)"
  fail=1
fi
# The loader's view too: nothing it pulls in brings the toolkit along.
if ldd "$calc" 2>/dev/null | grep -E 'lib(gtk|gdk)-x11'; then
  echo "velkor-calc pulls in the toolkit through a library (above)"
  fail=1
fi

[ $fail -eq 0 ] && echo "layers clean"
exit $fail
