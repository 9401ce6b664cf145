#!/usr/bin/env bash
# with_wine.sh COMMAND...: runs COMMAND with its own Xvfb on a free display
# and its own Wine prefix in a temporary directory, both stopped and removed
# at the end, also on failure. COMMAND finds Wine as "$WINE64" (x64
# programs) and "$WINE32" (x86 programs); DISPLAY and WINEPREFIX are set.
set -euo pipefail

export WINE64=/usr/lib/wine/wine64 WINE32=/usr/lib/wine/wine
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/wine-prefix.XXXXXX")
xvfb_pid=""

cleanup() {
  WINESERVER=/usr/lib/wine/wineserver
  [[ -x $WINESERVER ]] && "$WINESERVER" -k >/dev/null 2>&1 || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# The first display number with no X server's lock file and socket.
display=99
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do
  display=$((display + 1))
done
/usr/bin/Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 100); do
  [[ -e /tmp/.X11-unix/X$display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "with_wine: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

"$WINE64" wineboot --init >/dev/null 2>&1 || true
"$@"
