#!/usr/bin/env bash
# compare_with_linux.sh LINUX_BUILD WIN64_BUILD WIN32_BUILD [WORK_DIR]
#
# Plays the default and the stylised story with the Linux plugin-host and,
# under Wine, with plugin-host.exe and zorbel.dll of each Windows build, and
# compares the results with the Linux ones:
#   x64: the pictures (every decoded pixel) and the boundary trace, bit for bit;
#   x86: the trace of a replay of the Linux run (its clock, control values
#        and matrices held fixed, no OpenGL), bit for bit. 32-bit Mesa can
#        build matrices with other last bits and rasterises some edge pixels
#        differently, so the x86 run's pictures and whole-story trace are
#        compared and shown, but their differences do not fail the run.
# LINUX_BUILD holds plugin-host, zorbel.so, trace_compare and picture_compare.
# Every comparison's explanation is printed; the exit status is 0 only when
# all of them are identical.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(cd "$1" && pwd) win64=$(cd "$2" && pwd) win32=$(cd "$3" && pwd)
# Without a WORK_DIR, the files go into a temporary folder removed at the end.
work=${4:-}
if [[ -z "$work" ]]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/compare-with-linux.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
export linux win64 win32 work

# Inside a wine_session (as scripts/windows runs it) its X server and prefix
# serve; otherwise the comparison starts a session of its own.
session=("$here/wine_session")
[[ -n "${ZORBEL_WINE_SESSION:-}" ]] && session=()
"${session[@]}" bash -c '
passed=0 failed=0
check() {  # check NAME COMMAND...: runs a comparison, counts its verdict
  local name=$1; shift
  echo "== $name"
  local started=$SECONDS
  if "$@"; then passed=$((passed + 1)); echo "-- $name: same ($((SECONDS - started)) s)"
  else failed=$((failed + 1)); echo "-- $name: DIFFERENT ($((SECONDS - started)) s)"; fi
}
report() {  # report NAME COMMAND...: runs a comparison whose verdict is only shown
  local name=$1; shift
  echo "== $name (reported, not counted)"
  if "$@"; then echo "-- $name: same"; else echo "-- $name: different (reported)"; fi
}
run() {  # run LOG COMMAND...: a host run, quiet unless it fails
  local log=$1; shift
  "$@" >"$log" 2>&1 || { echo "failed: $* (see $log)"; tail -3 "$log"; return 1; }
}
for story in default stylised; do
  settings=(); [[ $story == stylised ]] && settings=(--set zorbel=1)
  run "$work/linux-$story.log" "$linux/plugin-host" "$linux/zorbel.so" "${settings[@]}" \
    --out "$work/linux-$story" --trace "$work/linux-$story.trace" || { failed=$((failed + 1)); continue; }

  started=$SECONDS
  if run "$work/win64-$story.log" "$WINE64" "$win64/plugin-host.exe" "$win64/zorbel.dll" \
       "${settings[@]}" --out "$work/win64-$story" --trace "$work/win64-$story.trace"; then
    echo "(x64 $story story under Wine: $((SECONDS - started)) s)"
    check "x64 $story pictures" "$linux/picture_compare" "$work/linux-$story" "$work/win64-$story"
    check "x64 $story trace" "$linux/trace_compare" "$work/linux-$story.trace" "$work/win64-$story.trace"
  else failed=$((failed + 2)); fi

  started=$SECONDS
  if run "$work/win32-$story.log" "$WINE32" "$win32/plugin-host.exe" "$win32/zorbel.dll" \
       "${settings[@]}" --out "$work/win32-$story" --trace "$work/win32-$story.trace"; then
    echo "(x86 $story story under Wine: $((SECONDS - started)) s)"
    # 32-bit Mesa rasterises some edge pixels differently from 64-bit Mesa:
    # shown, not counted; the replay below is what holds the plug-in to Linux.
    report "x86 $story pictures" "$linux/picture_compare" "$work/linux-$story" "$work/win32-$story"
    report "x86 $story trace, whole story" "$linux/trace_compare" \
      "$work/linux-$story.trace" "$work/win32-$story.trace"
  else
    echo "x86 has no OpenGL under Wine without the 32-bit Mesa (scripts/setup windows installs it)"
    failed=$((failed + 1))
  fi
  # The replayed trace holds the control values of the story: no --set with it.
  if run "$work/win32-replay-$story.log" "$WINE32" "$win32/plugin-host.exe" "$win32/zorbel.dll" \
       --no-render --replay "$work/linux-$story.trace" \
       --trace "$work/win32-replay-$story.trace"; then
    check "x86 $story trace, replaying the Linux run" "$linux/trace_compare" \
      "$work/linux-$story.trace" "$work/win32-replay-$story.trace"
  else failed=$((failed + 1)); fi
done
echo "compare_with_linux: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
'
