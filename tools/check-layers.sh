#!/bin/bash
# Fails when a source file includes a header from a layer above its own. From the bottom the layers are
# engine, framework, game and app: each may include itself and what lies below it, never what lies above.
# Inside the engine a few folders are held to the folders below them as well (ENGINE_BELOW), so that the
# cycles broken once do not come back. Usage: check-layers.sh [SOURCE_ROOT]; prints every offending line.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# layer: the top-level folders it must not include
declare -A ABOVE=(
    [engine]="framework game app"
    [framework]="game app"
    [game]="app"
)
# engine folder: the engine folders it may include besides itself
declare -A ENGINE_BELOW=(
    [math]=""
    [core]="math"
    [routine]="core math"
    [object]="core math routine reflect"
)

status=0
report() {
    echo "$1: includes $2 from above its layer ($3)"
    status=1
}

for layer in "${!ABOVE[@]}"; do
    [ -d "$root/$layer" ] || continue
    pattern=$(echo "${ABOVE[$layer]}" | sed 's/ /|/g')
    while IFS= read -r hit; do
        file=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}
        header=$(echo "$hit" | sed -E 's/.*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">].*/\1/')
        report "${file#$root/}:$line" "$header" "$layer"
    done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)/" "$root/$layer" \
                 --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' | sort)
done

for folder in "${!ENGINE_BELOW[@]}"; do
    dir="$root/engine/$folder"
    [ -d "$dir" ] || continue
    allowed="$folder ${ENGINE_BELOW[$folder]}"
    while IFS= read -r hit; do
        file=${hit%%:*}; rest=${hit#*:}; line=${rest%%:*}
        header=$(echo "$hit" | sed -E 's/.*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">].*/\1/')
        sub=$(echo "$header" | cut -d/ -f2)
        case " $allowed " in *" $sub "*) continue ;; esac
        report "${file#$root/}:$line" "$header" "engine/$folder stands on: ${ENGINE_BELOW[$folder]:-nothing}"
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]engine/' "$dir" \
                 --include='*.h' --include='*.cpp' | sort)
done

[ $status -eq 0 ] && echo "layers: every include stays at or below its layer"
exit $status
