# What the window benchmarks share; sourced by run.sh and lod.sh. Sets root, tarvex, frames,
# plays, a work directory (removed on exit) and scenes (a copy of the project's scenes, with
# templates, sprites and settings, and the benchmark's own), and defines:
#   play LABEL SCENE N [OPTIONS...]   one play under Xvfb; its figures go to $work/LABEL-N.json
#   match_variant NAME PYTHON         writes $scenes/NAME.json: the match changed by PYTHON, which
#                                     sees the parsed scene as `scene`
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
