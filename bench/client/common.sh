# What the window benchmarks share; sourced by run.sh and lod.sh. Sets root, tarvex, frames,
# plays, a work directory (removed on exit) and scenes (a copy of the project's scenes, with
# templates, sprites and settings, and the benchmark's own), and defines:
#   play LABEL SCENE N [OPTIONS...]   one play under Xvfb; its figures go to $work/LABEL-N.json
#   match_variant NAME PYTHON         writes $scenes/NAME.json: the match changed by PYTHON, which
#                                     sees the parsed scene as `scene`
#   table ...                         the figures as a Markdown table (below)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tarvex=${TARVEX:-$root/build/tarvex}
frames=${FRAMES:-600}
plays=${PLAYS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenes=$work/scenes
mkdir -p "$scenes"
cp -r "$root"/scenes/. "$scenes"/
cp "$root"/bench/client/scenes/*.json "$scenes"/

play() {
    local label=$1 scene=$2 n=$3
    shift 3
    xvfb-run -a -s "-screen 0 1280x720x24" "$tarvex" play --scenes "$scenes" --scene "$scene" \
        --frames "$frames" --size 1280x720 --seed 1 --data-dir "$work/data" \
        --stats "$work/$label-$n.json" "$@" >/dev/null 2>&1
}

match_variant() {
    python3 - "$scenes" "$1" "$2" <<'PY'
import json, sys
scenes, name, change = sys.argv[1:]
text = open(f"{scenes}/mobileXXX.json").read()
text = "\n".join(l for l in text.splitlines() if not l.lstrip().startswith("//"))
scene = json.loads(text)
scene["name"] = name
exec(change)
json.dump(scene, open(f"{scenes}/{name}.json", "w"))
PY
}

# table FIRST_COLUMN RATIO LABEL=NAME...
# Prints the medians of the plays of each LABEL as a Markdown table, one row per NAME, with
# RATIO ("frame" or "drawing") over the first row's.
table() {
    python3 - "$work" "$plays" "$@" <<'PY'
import json, statistics, sys
work, plays, first, ratio, *rows = sys.argv[1], int(sys.argv[2]), *sys.argv[3:]
def figures(label):
    runs = [json.load(open(f"{work}/{label}-{n}.json")) for n in range(1, plays + 1)]
    med = lambda key: statistics.median(r[key]["median"] for r in runs)
    return {"sim": med("simulationMs"), "drawing": med("drawingMs"), "ui": med("interfaceMs"),
            "frame": med("frameMs"), "calls": runs[-1]["drawCallsPerFrame"]}
rows = [(name, figures(label)) for label, name in (row.split("=", 1) for row in rows)]
base = rows[0][1][ratio]
print(f"| {first} | simulation ms | drawing ms | interface ms | frame ms | fps | draw calls "
      f"| {ratio} / first |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
for name, f in rows:
    print(f"| {name} | {f['sim']:.2f} | {f['drawing']:.2f} | {f['ui']:.2f} | {f['frame']:.2f} "
          f"| {1000 / f['frame']:.0f} | {f['calls']} | {f[ratio] / base:.2f}x |")
PY
}
