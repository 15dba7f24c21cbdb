#!/usr/bin/env bash
# Two builds of the window side by side: the match at 1280x720 at the game's default level (Mid)
# under Xvfb, played by this build (or TARVEX) and by BASE (another build's tarvex, e.g. main's
# before a change), interleaved play by play (in turn first and second, so that neither always
# follows the other) so that both see the same machine. Both play the same scenes: BASE_SCENES
# (by default the scenes of BASE's own checkout, BASE/../../scenes, so that a newer build plays
# what the older one can), or this checkout's when it has none. The table's last column is each
# build's frame time over BASE's; its simulation column is the runtime's part of the frame (the
# window's frame less its drawing and interface).
#
#   BASE=/path/to/other/tarvex bench/client/compare.sh
#   BASE=build/tarvex TARVEX=build/tarvex bench/client/compare.sh     # the noise: one binary twice
#
# FRAMES (600) and PLAYS (3) as in run.sh; run it off the cores others time on, e.g.
# `taskset -c 2-14 bench/client/compare.sh`.
set -euo pipefail
: "${BASE:?set BASE to the tarvex binary to compare with}"
source "$(dirname "$0")/common.sh"
this=$tarvex
base_scenes=${BASE_SCENES:-$(cd "$(dirname "$BASE")/../scenes" 2>/dev/null && pwd || true)}
if [[ -n $base_scenes && -d $base_scenes ]]; then
    rm -rf "${scenes:?}"/*
    cp -r "$base_scenes"/. "$scenes"/
    cp "$root"/bench/client/scenes/*.json "$scenes"/
fi
echo "scenes: ${base_scenes:-$root/scenes}; base: $BASE; this: $this; $plays plays of $frames frames" >&2
match_variant BenchMatch '
scene["objects"].append({"name": "Start", "components": [{"type": "Lowest_Quality_At_Start"}]})
scene["objects"].append({"name": "Graphics", "components": [{"type": "SettingManagerTemporary"}]})'
echo '[{"at": 0.05, "call": "Graphics", "component": "SettingManagerTemporary", "method": "SetMid"}]' \
    >"$work/Mid.json"

for n in $(seq "$plays"); do
    if ((n % 2)); then
        tarvex=$BASE play base BenchMatch "$n" --input "$work/Mid.json"
        tarvex=$this play this BenchMatch "$n" --input "$work/Mid.json"
    else
        tarvex=$this play this BenchMatch "$n" --input "$work/Mid.json"
        tarvex=$BASE play base BenchMatch "$n" --input "$work/Mid.json"
    fi
done

table build frame "base=BASE" "this=this build"
