#!/usr/bin/env bash
# Renders the minimap's ground, the match's world from straight above, into
# scenes/sprites/minimap/ground.png (Blender, run headless, from scenes/mobileXXX.json's placements
# of the models in scenes/models/, the soldiers left out). The file is committed; rerun this only when the world changes.
# The square it covers must match the Minimap's `groundMin` and `groundSize` in the scene.
set -euo pipefail
cd "$(dirname "$0")/.."
min_x=-200 min_z=-90 size=400 pixels=512
out=scenes/sprites/minimap/ground.png
mkdir -p "$(dirname "$out")"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "${BLENDER:-blender}" -b --factory-startup --python-exit-code 1 -t 3 \
    -P scripts/models/minimap-ground.py -- scenes/mobileXXX.json scenes/models "$out" \
    "$min_x" "$min_z" "$size" "$pixels" soldier.glb >"$log" 2>&1 || grep -q Traceback "$log"; then
    cat "$log" >&2
    exit 1
fi
grep 'minimap-ground:' "$log"
ls -l "$out"
