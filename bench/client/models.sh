#!/usr/bin/env bash
# The match with every character skinned and animated, beside the match as it was drawn before
# the models (capsules, boxes, a flat ground), in one run: BASE names a checkout of that earlier
# commit with its own build (BASE/build/tarvex, BASE/scenes). Each setting is played PLAYS times
# by each build, interleaved, FRAMES frames at 1280x720, under Xvfb and the software renderer,
# on the cores CORES names (taskset's list).
#
#   BASE=/tmp/base CORES=2-5 LEVELS="Mid High" bench/client/models.sh
#   MAIN=/tmp/tarvex-main ...   a third build (another binary of this checkout) played on this
#                               checkout's scenes in the same turns, as "main"
#   MAIN=/tmp/main-checkout ... or a checkout with its own build/tarvex and scenes/, as BASE
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/builds.sh"
# one play of BUILD's tarvex on its scenes, as common.sh's play does, on the chosen cores
play_on() {
    local label=$1 exe=$2 dir=$3 n=$4
    shift 4
    taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x720x24" "$exe" play --scenes "$dir" \
        --scene BenchMatch --frames "$frames" --size 1280x720 --seed 1 --data-dir "$work/data" \
        --stats "$work/$label-$n.json" "$@" >/dev/null 2>&1
}
for n in $(seq "$plays"); do  # interleaved, so that both see the same machine
    for level in $levels; do
        play_on "base-$level" "$base/build/tarvex" "$work/base-scenes" "$n" --input "$work/$level.json"
        if [ -n "${MAIN:-}" ]; then
            play_on "main-$level" "$main_exe" "$main_dir" "$n" --input "$work/$level.json"
        fi
        play_on "models-$level" "$tarvex" "$scenes" "$n" --input "$work/$level.json"
    done
done
rows=()
for level in $levels; do
    rows+=("base-$level=before, $level")
    if [ -n "${MAIN:-}" ]; then rows+=("main-$level=main, $level"); fi
    rows+=("models-$level=models, $level")
done
table setting frame "${rows[@]}"
