#!/usr/bin/env bash
# Runs the arc cosine digest built for x64 and x86 Windows under Wine (x86
# with the x87 precision control at 53 and at 64 bits) and compares each with
# the Linux build's digest: the same bits on every platform. Wine runs in a
# prefix of its own in a temporary directory; its server is stopped and the
# prefix removed at the end. No display is needed.
#
#   arc_cosine_under_wine.sh LINUX_PROGRAM WIN64_EXE WIN32_EXE
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 LINUX_PROGRAM WIN64_EXE WIN32_EXE" >&2; exit 2; }
linux=$1 win64=$2 win32=$3

# Debian keeps wine64 and the server off PATH.
findWine() {
    if command -v "$1" >/dev/null 2>&1; then
        command -v "$1"
    elif [ -x "/usr/lib/wine/$1" ]; then
        echo "/usr/lib/wine/$1"
    else
        echo "$1 not found: scripts/setup installs Wine" >&2
        return 1
    fi
}
wine64=$(findWine wine64)
wine32=$(findWine wine)
wineserver=$(findWine wineserver)

prefix=$(mktemp -d "${TMPDIR:-/tmp}/zorbel-wine.XXXXXX")
stopWine() {
    WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap stopWine EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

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
