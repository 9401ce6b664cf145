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
  rm -rf "$WINEPREFIX" "$WINEPREFIX.display"
}
trap cleanup EXIT

# Xvfb chooses a free display itself and names it once it is ready.
display_file="$WINEPREFIX.display"
/usr/bin/Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "with_wine: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s $display_file ]] || { echo "with_wine: Xvfb named no display" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"

"$WINE64" wineboot --init >/dev/null 2>&1 || true
"$@"
