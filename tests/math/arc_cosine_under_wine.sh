#!/usr/bin/env bash
# Runs the arc cosine digest built for x64 and x86 Windows under Wine (x86
# with the x87 precision control at 53 and at 64 bits) and compares each with
# the Linux build's digest: the same bits on every platform.
#
#   arc_cosine_under_wine.sh LINUX_PROGRAM WIN64_EXE WIN32_EXE
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 LINUX_PROGRAM WIN64_EXE WIN32_EXE" >&2; exit 2; }
linux=$1 win64=$2 win32=$3

# In a Wine session of its own (tests/windows/wine_session: its X server and
# prefix, stopped at the end) unless it already runs in one.
if [[ -z "${ZORBEL_WINE_SESSION:-}" ]]; then
    exec "$(dirname "$0")/../windows/wine_session" "$0" "$@"
fi
wine64=$WINE64 wine32=$WINE32

expected=$("$linux" | head -n 1)
echo "Linux:      $expected"
status=0
check() {
    local name=$1
    shift
    local output
    output=$("$@" | tr -d '\r')
    local digest=${output%%$'\n'*}
    echo "$name $digest"
    echo "            (${output#*$'\n'})"
    if [ "$digest" != "$expected" ]; then
        echo "            differs from Linux"
        status=1
    fi
}
check "x64:       " "$wine64" "$win64"
check "x86, PC 53:" "$wine32" "$win32" 53
check "x86, PC 64:" "$wine32" "$win32" 64
exit $status
