#!/usr/bin/env bash
# Levels of detail in the window's frame: the match at 1280x720 under Xvfb and Mesa's software
# renderer, at the middle quality level (0), three ways in one run:
#   - without level-of-detail groups: every group and its coarser renderers taken out, so the
#     finest models are drawn at any distance;
#   - with its groups and the project's limit for the level (maximum LOD 0): levels chosen by
#     distance;
#   - with its groups after the game's start-up has given the level its limit of 2 (as the
#     opening scene does): coarse models only.
# Each play runs FRAMES frames; the table takes the median of PLAYS plays of each, interleaved.
#
#   bench/client/lod.sh              # prints a Markdown table
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tarvex=${TARVEX:-$root/build/tarvex}
frames=${FRAMES:-600}
plays=${PLAYS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenes=$work/scenes
mkdir -p "$scenes"
cp -r "$root"/scenes/. "$scenes"/
python3 - "$scenes" <<'PY'
import json, sys
scenes = sys.argv[1]
text = open(f"{scenes}/mobileXXX.json").read()
text = "\n".join(l for l in text.splitlines() if not l.lstrip().startswith("//"))

def variant(name, groups, startup):
    scene = json.loads(text)
    scene["name"] = name
    def strip(o):
        # Without groups: no LODGroup, and no renderer that only a coarser level showed.
        coarse = set()
        for c in o.get("components", []):
            if c["type"] == "LODGroup":
                for lod in c["lods"][1:]:
                    coarse |= {r["ref"].split("/")[-1] for r in lod["renderers"]}
                for r in c["lods"][0]["renderers"]:
                    coarse.discard(r["ref"].split("/")[-1])
        o["components"] = [c for c in o.get("components", []) if c["type"] != "LODGroup"]
        def keep(child):
            return child.get("name") not in coarse
        for child in o.get("children", []):
            strip(child)
            child["children"] = [g for g in child.get("children", []) if keep(g)]
        o["children"] = [c for c in o.get("children", []) if keep(c)]
    if not groups:
        for o in scene["objects"]:
            strip(o)
    if startup:
        scene["objects"].append(
            {"name": "Quality", "components": [{"type": "Lowest_Quality_At_Start"}]})
    json.dump(scene, open(f"{scenes}/{name}.json", "w"))

variant("NoGroups", False, False)
variant("Finest", True, False)
variant("Coarse", True, True)
PY

play() {  # label scene n [options]
    local label=$1 scene=$2 n=$3
    shift 3
    xvfb-run -a -s "-screen 0 1280x720x24" "$tarvex" play --scenes "$scenes" --scene "$scene" \
        --frames "$frames" --size 1280x720 --seed 1 --data-dir "$work/data" \
        --stats "$work/$label-$n.json" "$@" >/dev/null 2>&1
}
for n in $(seq "$plays"); do
    play nogroups NoGroups "$n"
    play finest Finest "$n"
    play coarse Coarse "$n"
done

python3 - "$work" "$plays" <<'PY'
import json, statistics, sys
work, plays = sys.argv[1], int(sys.argv[2])
def figures(label):
    runs = [json.load(open(f"{work}/{label}-{n}.json")) for n in range(1, plays + 1)]
    med = lambda key: statistics.median(r[key]["median"] for r in runs)
    return {"sim": med("simulationMs"), "draw": med("drawingMs"), "frame": med("frameMs"),
            "calls": runs[-1]["drawCallsPerFrame"]}
base = figures("nogroups")
print("| match, Mid | simulation ms | drawing ms | frame ms | fps | draw calls | drawing / without |")
print("|---|---:|---:|---:|---:|---:|---:|")
rows = [("without groups", base), ("groups, maximum LOD 0", figures("finest")),
        ("groups, maximum LOD 2", figures("coarse"))]
for name, f in rows:
    print(f"| {name} | {f['sim']:.2f} | {f['draw']:.2f} | {f['frame']:.2f} "
          f"| {1000 / f['frame']:.0f} | {f['calls']} | {f['draw'] / base['draw']:.2f}x |")
PY
