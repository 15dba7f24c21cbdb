#!/usr/bin/env bash
# The window's frame under Xvfb and Mesa's software renderer: the match at 1280x720, beside an
# empty window (a camera, nothing to draw) in the same run. Each play runs FRAMES frames of fixed
# game time and writes its frame-time figures (the first 10 frames, which build meshes and
# shaders, left out); the table takes the median of PLAYS plays of each.
#
#   bench/client/run.sh              # prints a Markdown table
#   FRAMES=600 PLAYS=5 bench/client/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tarvex=${TARVEX:-$root/build/tarvex}
frames=${FRAMES:-600}
plays=${PLAYS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenes=$work/scenes
mkdir -p "$scenes"
cp "$root"/scenes/*.json "$scenes"/
cp "$root"/bench/client/scenes/*.json "$scenes"/

# One play; its figures go to $work/<label>-<n>.json.
play() {
    xvfb-run -a -s "-screen 0 1280x720x24" "$tarvex" play --scenes "$scenes" --scene "$2" \
        --frames "$frames" --size 1280x720 --seed 1 --data-dir "$work/data" \
        --stats "$work/$1-$3.json" >/dev/null 2>&1
}
for n in $(seq "$plays"); do  # alternate, so that both see the same machine
    play empty EmptyWindow "$n"
    play match mobileXXX "$n"
done

python3 - "$work" "$plays" <<'PY'
import json, statistics, sys
work, plays = sys.argv[1], int(sys.argv[2])
def figures(label):
    runs = [json.load(open(f"{work}/{label}-{n}.json")) for n in range(1, plays + 1)]
    med = lambda key: statistics.median(r[key]["median"] for r in runs)
    return {"sim": med("simulationMs"), "draw": med("drawingMs"), "ui": med("interfaceMs"),
            "frame": med("frameMs"), "calls": runs[-1]["drawCallsPerFrame"]}
empty, match = figures("empty"), figures("match")
print("| scene | simulation ms | drawing ms | interface ms | frame ms | fps | draw calls |")
print("|---|---:|---:|---:|---:|---:|---:|")
for name, f in (("empty window", empty), ("match (mobileXXX)", match)):
    print(f"| {name} | {f['sim']:.2f} | {f['draw']:.2f} | {f['ui']:.2f} | {f['frame']:.2f} "
          f"| {1000 / f['frame']:.0f} | {f['calls']} |")
print(f"\nmatch / empty frame time: {match['frame'] / empty['frame']:.1f}x")
PY
