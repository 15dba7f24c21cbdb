#!/usr/bin/env bash
# What shots cost the window: the match at Mid, played as Zain, who picks up the AK-47 and then
# fires it at the AI shooter ahead in bursts while it shoots back, with the shots' effects (muzzle
# flashes with their lights, sparks, hit flashes, damage arcs, recoil) and with them taken out of
# the scene, interleaved play by play in one run. The last column is each row's frame time over
# the first's.
#
#   bench/client/shots.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
setup='
scene["objects"].append({"name": "Start", "components": [{"type": "Lowest_Quality_At_Start"}]})
scene["objects"].append({"name": "Graphics", "components": [{"type": "SettingManagerTemporary"}]})'
match_variant BenchShots "$setup"
match_variant BenchShotsPlain "$setup"'
scene["objects"] = [o for o in scene["objects"] if o.get("name") != "ShotEffects"]
for o in scene["objects"]:
    if o.get("name") == "GameManager":
        o["components"] = [c for c in o["components"] if c["type"] != "DamageIndicator"]
    if o.get("name") == "Canvas":
        o["children"] = [c for c in o["children"] if c.get("name") != "DamageArcs"]
for c in scene["objects"][0]["components"]:
    if c["type"] == "ThirdPersonCamera":
        c["maxRecoil"] = 0
        c["hitKick"] = 0'
python3 - "$work/fight.json" <<'PY'
import json, sys
steps = [{"at": 0.05, "call": "Graphics", "component": "SettingManagerTemporary", "method": "SetMid"},
         {"at": 0.5, "axis": "Vertical", "value": 1}, {"at": 1.5, "axis": "Vertical", "value": 0},
         {"at": 1.55, "mouse": [-82, 0]}, {"at": 1.6, "key": "E", "down": True},
         {"at": 1.7, "key": "E", "down": False}, {"at": 1.8, "mouse": [71, 0]}]
# Bursts of half a second, a reload now and then.
t = 2.0
while t < 10:
    steps += [{"at": t, "key": "Mouse 0", "down": True}, {"at": t + 0.5, "key": "Mouse 0", "down": False}]
    t += 0.8
json.dump(steps, open(sys.argv[1], "w"))
PY

for n in $(seq "$plays"); do
    if ((n % 2)); then
        play plain BenchShotsPlain "$n" --character zain --input "$work/fight.json"
        play effects BenchShots "$n" --character zain --input "$work/fight.json"
    else
        play effects BenchShots "$n" --character zain --input "$work/fight.json"
        play plain BenchShotsPlain "$n" --character zain --input "$work/fight.json"
    fi
done

table scene frame "plain=without the shots' effects" "effects=with them"
