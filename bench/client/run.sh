#!/usr/bin/env bash
# The window's frame under Xvfb and Mesa's software renderer: the match at 1280x720 at each of
# the three graphics settings (the game starts at Mid, level 0, whose shadows the opening's
# ShadowDistance sets to 60 units; this match has no opening, so its Mid draws them over 40), beside
# an empty window (a camera, nothing to draw) in the same run. Each play runs FRAMES frames of
# fixed game time and writes its frame-time figures (the first 10 frames, which build meshes and
# shaders, left out); the table takes the median of PLAYS plays of each.
#
#   bench/client/run.sh              # prints a Markdown table
#   FRAMES=600 PLAYS=5 bench/client/run.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
# The match as the game plays it: the opening scene's start-up has given each level its limit
# of detail, and the graphics setting is chosen as the menu chooses it, by its selector.
match_variant BenchMatch '
scene["objects"].append({"name": "Start", "components": [{"type": "Lowest_Quality_At_Start"}]})
scene["objects"].append({"name": "Graphics", "components": [{"type": "SettingManagerTemporary"}]})'
for level in Low Mid High; do
    echo "[{\"at\": 0.05, \"call\": \"Graphics\", \"component\": \"SettingManagerTemporary\", \"method\": \"Set$level\"}]" >"$work/$level.json"
done

for n in $(seq "$plays"); do  # interleaved, so that all see the same machine
    play empty EmptyWindow "$n"
    for level in Low Mid High; do
        play "$level" BenchMatch "$n" --input "$work/$level.json"
    done
done

table window frame "empty=empty window" "Low=match, Low" "Mid=match, Mid" "High=match, High"
