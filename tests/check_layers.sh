#!/usr/bin/env bash
# Every include points down. Each layer of src/ and each room of host/ may
# include its own headers and those of the layers its line below names;
# anything else is an include that points up or sideways, printed as
# file:line, and fails the check. Quoted and angled includes alike; a name
# that is no file of the tree (a system or generated header) is not checked.
#
#   check_layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# LAYER: the layers below it, which it may include. A layer is a folder of
# src/ or a room of host/, or the drawing library (tarvik/), whose header only
# the scene includes, where it draws; host/'s rooms may include the callback
# types of the plug-in's interface (src/host_interface/). No cycle: the check
# refuses one.
layers='
math:
particles:      math
host_interface: math particles
scene:          math particles host_interface tarvik
plugin:         math particles host_interface scene
tarvik:

staging:        host_interface
session:        host_interface
images:         host_interface
render:         host_interface images
trace:          host_interface session
bake:           host_interface render images trace session
command_line:   host_interface render images session
plugin_host:    host_interface command_line bake trace render images session staging
viewer:         host_interface command_line bake trace render images session staging
'

declare -A below=() folder=()
while read -r name rest; do
    [[ -n "$name" ]] || continue
    below[${name%:}]=" $rest "
done <<<"$layers"
for layer in "${!below[@]}"; do
    if [[ $layer == tarvik ]]; then
        folder[$layer]=tarvik
    elif [[ -d src/$layer ]]; then
        folder[$layer]=src/$layer
    else
        folder[$layer]=host/$layer
    fi
done

status=0
fail() {
    echo "$1"
    status=1
}

# The table itself: every layer named exists in it, and peeling off the
# layers whose lower ones are all peeled leaves none (no cycle).
declare -A peeled=()
for layer in "${!below[@]}"; do
    for lower in ${below[$layer]}; do
        [[ -n "${below[$lower]+set}" ]] || fail "layer table: $layer names '$lower', which is not in it"
    done
done
progress=1
while [[ $progress -eq 1 ]]; do
    progress=0
    for layer in "${!below[@]}"; do
        [[ -z "${peeled[$layer]+set}" ]] || continue
        ready=1
        for lower in ${below[$layer]}; do
            [[ -n "${peeled[$lower]+set}" ]] || ready=0
        done
        if [[ $ready -eq 1 ]]; then
            peeled[$layer]=1
            progress=1
        fi
    done
done
for layer in "${!below[@]}"; do
    [[ -n "${peeled[$layer]+set}" ]] || fail "layer table: $layer is in a cycle of layers below each other, or above one"
done

# The layer of a file of the tree, or nothing.
layerOf() {
    local file=$1 layer
    for layer in "${!folder[@]}"; do
        if [[ $file == "${folder[$layer]}"/* ]]; then
            echo "$layer"
            return
        fi
    done
}

mapfile -t files < <(find src host tarvik -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sort)
# Every file of the tree by its name, for includes that give only the name.
declare -A named=()
for file in "${files[@]}"; do
    name=${file##*/}
    named[$name]+="$file "
done

for file in "${files[@]}"; do
    layer=$(layerOf "$file")
    if [[ -z "$layer" ]]; then
        fail "$file: in no layer (add its folder to the table in $0)"
        continue
    fi
    here=${file%/*}
    while IFS=: read -r line text; do
        [[ $text =~ include[[:space:]]*[\"\<]([^\">]*) ]] || continue
        included=${BASH_REMATCH[1]}
        # The file it names: beside the including file, or by the layer its
        # path starts with, or by its name alone wherever it is in the tree.
        target=
        if [[ -f $here/$included ]]; then
            target=$(realpath --relative-to=. "$here/$included")
        elif [[ $included == */* && -n "${folder[${included%%/*}]+set}" ]]; then
            target=${folder[${included%%/*}]}/${included#*/}
        elif [[ $included != */* && -n "${named[$included]+set}" ]]; then
            read -r -a candidates <<<"${named[$included]}"
            if [[ ${#candidates[@]} -gt 1 ]]; then
                fail "$file:$line: '$included' could be any of ${candidates[*]}: name its layer"
                continue
            fi
            target=${candidates[0]}
        fi
        [[ -n "$target" ]] || continue
        to=$(layerOf "$target")
        if [[ -z "$to" ]]; then
            fail "$file:$line: includes $included, in no layer"
        elif [[ $to != "$layer" && ${below[$layer]} != *" $to "* ]]; then
            fail "$file:$line: $layer includes $included, of $to, which is not below it"
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file" || true)
done
exit $status
