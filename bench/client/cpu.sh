#!/usr/bin/env bash
# The work of a frame, where wall-clock times cannot be trusted (a machine shared with builds):
# the CPU time the window's process spends per frame on its own thread (the game, the GL calls,
# and the software renderer's vertex shading, triangle setup and binning, which run there) and on
# the software renderer's drawing threads (pixels), for the match at each level in LEVELS, played
# by this build and by the build of BASE (a checkout with its own build/tarvex and scenes/, as for
# models.sh), interleaved. CPU time is sampled by perf at 1 kHz; each figure is the difference
# between a play of FRAMES + 30 frames and one of 30 (start-up, loading and shader building left
# out) over FRAMES, the median of PLAYS such pairs. The frame's wall time on a quiet machine is
# about the own thread's time plus the drawing threads' time over their number.
#
#   BASE=/work/base CORES=2-14 LEVELS="Mid High" bench/client/cpu.sh
#   SAME_SCENES=1 BASE=...   both builds play BASE's scenes: the cost of the code, not of the art
#   MAIN=/tmp/tarvex-main ...   a third build (another binary of this checkout) played on this
#                               checkout's scenes in the same turns, as "main"
#   MAIN=/tmp/main-checkout ... or a checkout with its own build/tarvex and scenes/, as BASE
set -euo pipefail
source "$(dirname "$0")/common.sh"
command -v perf >/dev/null || { echo "cpu.sh: needs perf (linux-perf)" >&2; exit 1; }
source "$(dirname "$0")/builds.sh"
# cpu_of LABEL EXE SCENES LEVEL N FRAMES: "own drawing" CPU milliseconds of one play
cpu_of() {
    local label=$1 exe=$2 dir=$3 level=$4 n=$5 count=$6
    taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x720x24" perf record -q -F 1000 \
        -e cpu-clock -o "$work/$label-$n-$count.data" -- "$exe" play --scenes "$dir" \
        --scene BenchMatch --frames "$count" --size 1280x720 --seed 1 --data-dir "$work/data" \
        --input "$work/$level.json" >/dev/null 2>&1
    perf report -i "$work/$label-$n-$count.data" --stdio -F sample,comm 2>/dev/null |
        awk '/^ *[0-9]/ { if ($2 ~ /^llvmpipe/) d += $1; else o += $1 } END { print o + 0, d + 0 }'
}
for n in $(seq "$plays"); do
    for level in $levels; do
        for build in base ${MAIN:+main} models; do
            if [ $build = base ]; then exe=$base/build/tarvex dir=$work/base-scenes
            elif [ $build = main ]; then exe=$main_exe dir=$main_dir
            else exe=$tarvex dir=$scenes; fi
            if [ $build != base ] && [ -n "${SAME_SCENES:-}" ]; then dir=$work/base-scenes; fi
            read -r o0 d0 < <(cpu_of "$build-$level" "$exe" "$dir" "$level" "$n" 30)
            read -r o1 d1 < <(cpu_of "$build-$level" "$exe" "$dir" "$level" "$n" $((frames + 30)))
            echo "$build $level $(( (o1 - o0) )) $(( (d1 - d0) )) $(cut -d' ' -f1 /proc/loadavg)" >>"$work/cpu.txt"
        done
    done
done
python3 - "$work/cpu.txt" "$frames" $levels <<'PY'
import statistics, sys
path, frames, levels = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
rows = [line.split() for line in open(path)]
def med(build, level, col):
    return statistics.median(int(r[col]) for r in rows if r[0] == build and r[1] == level) / frames
print("| setting | own thread ms / frame | drawing threads ms / frame | own / before | drawing / before |")
print("|---|---:|---:|---:|---:|")
for level in levels:
    b_own, b_draw = med("base", level, 2), med("base", level, 3)
    for build, name in (("base", "before"), ("main", "main"), ("models", "models")):
        if not any(r[0] == build and r[1] == level for r in rows):
            continue
        own, draw = med(build, level, 2), med(build, level, 3)
        print(f"| {name}, {level} | {own:.2f} | {draw:.2f} | {own / b_own:.2f}x | {draw / b_draw:.2f}x |")
loads = [float(r[4]) for r in rows]
print(f"\nload average (1 min) at the plays: {min(loads):.1f} to {max(loads):.1f}")
PY
