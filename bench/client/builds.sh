# What models.sh and cpu.sh share, sourced after common.sh: the builds they play side by side and
# the benchmark's match for each. Reads BASE (a checkout of the earlier build, with build/tarvex
# and scenes/), MAIN (optional: a binary played on this checkout's scenes, or a checkout with its
# own build and scenes), CORES and LEVELS; sets base, cores, levels, main_exe and main_dir; writes
# $work/LEVEL.json (the input that picks each quality level) and the match "BenchMatch" into this
# checkout's scenes, BASE's and MAIN's.
base=${BASE:?BASE must name the earlier checkout}
cores=${CORES:-2-14}
levels=${LEVELS:-Mid High}
mkdir -p "$work/base-scenes"
cp -r "$base"/scenes/. "$work/base-scenes"/
cp "$root"/bench/client/scenes/*.json "$work/base-scenes"/
for level in $levels; do
    echo "[{\"at\": 0.05, \"call\": \"Graphics\", \"component\": \"SettingManagerTemporary\", \"method\": \"Set$level\"}]" >"$work/$level.json"
done
variant() {  # the benchmark's match (BenchMatch.json) of a scenes directory
    python3 - "$1" <<'PY'
import json, sys
scenes = sys.argv[1]
text = open(f"{scenes}/mobileXXX.json").read()
text = "\n".join(l for l in text.splitlines() if not l.lstrip().startswith("//"))
scene = json.loads(text)
scene["name"] = "BenchMatch"
scene["objects"].append({"name": "Start", "components": [{"type": "Lowest_Quality_At_Start"}]})
scene["objects"].append({"name": "Graphics", "components": [{"type": "SettingManagerTemporary"}]})
json.dump(scene, open(f"{scenes}/BenchMatch.json", "w"))
PY
}
variant "$scenes"
variant "$work/base-scenes"
main_exe=${MAIN:-} main_dir=$scenes
if [ -n "${MAIN:-}" ] && [ -d "$MAIN" ]; then
    main_exe=$MAIN/build/tarvex main_dir=$work/main-scenes
    mkdir -p "$main_dir"
    cp -r "$MAIN"/scenes/. "$main_dir"/
    cp "$root"/bench/client/scenes/*.json "$main_dir"/
    variant "$main_dir"
fi
