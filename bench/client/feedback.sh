#!/usr/bin/env bash
# The cost of the match's feedback in the window: the match with the HUD's pieces (ammunition,
# health bar, hit marker, damage arcs, low-health edge, minimap, kill feed, end screen) and the
# pooled shot effects, beside the same match with them taken out, played by one build in turn.
# CPU time per frame as cpu.sh measures it (perf samples of the window's own thread and of the
# software renderer's drawing threads; a play of FRAMES + 30 frames less one of 30), medians of
# PLAYS.
#
#   LEVEL=High PLAYS=3 FRAMES=300 bench/client/feedback.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
cores=${CORES:-2-14}
level=${LEVEL:-Mid}
echo "[{\"at\": 0.05, \"call\": \"Graphics\", \"component\": \"SettingManagerTemporary\", \"method\": \"Set$level\"}]" >"$work/$level.json"
common='
scene["objects"].append({"name": "Start", "components": [{"type": "Lowest_Quality_At_Start"}]})
scene["objects"].append({"name": "Graphics", "components": [{"type": "SettingManagerTemporary"}]})'
match_variant Full "$common"
match_variant Bare "$common
hud = {\"WeaponHud\",\"HealthBar\",\"HitMarker\",\"DamageIndicator\",\"LowHealthEdge\",\"Minimap\",\"MatchFeed\",\"EndScreen\"}
canvas = {\"LowHealthEdge\",\"DamageArcs\",\"HealthBar\",\"Weapon\",\"Minimap\",\"ZonePointer\",\"ZoneWarning\",\"Alive\",\"KillFeed\",\"EndScreen\"}
scene[\"objects\"] = [o for o in scene[\"objects\"] if o.get(\"name\") != \"ShotEffects\"]
for o in scene[\"objects\"]:
    if o.get(\"name\") == \"GameManager\":
        o[\"components\"] = [c for c in o[\"components\"] if c.get(\"type\") not in hud]
    if o.get(\"name\") == \"Canvas\":
        o[\"children\"] = [c for c in o.get(\"children\", []) if c.get(\"name\") not in canvas]"
cpu_of() {
    local label=$1 scene=$2 count=$3
    taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x720x24" perf record -q -F 1000 \
        -e cpu-clock -o "$work/$label.data" -- "$tarvex" play --scenes "$scenes" \
        --scene "$scene" --frames "$count" --size 1280x720 --seed 1 --data-dir "$work/data" \
        --input "$work/$level.json" --stats "$work/$label.json" >"$work/$label.log" 2>&1
    perf report -i "$work/$label.data" --stdio -F sample,comm 2>/dev/null |
        awk '/^ *[0-9]/ { if ($2 ~ /^llvmpipe/) d += $1; else o += $1 } END { print o + 0, d + 0 }'
}
for n in $(seq "$plays"); do
    for s in Full Bare; do
        read -r o0 d0 < <(cpu_of "$s-$n-a" $s 30)
        read -r o1 d1 < <(cpu_of "$s-$n-b" $s $((frames + 30)))
        echo "$s $((o1 - o0)) $((d1 - d0))" | tee -a "$work/cpu.txt"
    done
done
python3 - "$work/cpu.txt" "$frames" <<'PY'
import statistics, sys
rows=[l.split() for l in open(sys.argv[1])]; f=int(sys.argv[2])
m=lambda s,c: statistics.median(int(r[c]) for r in rows if r[0]==s)/f
for c,name in ((1,"own thread"),(2,"drawing threads")):
    print(f"{name}: with feedback {m('Full',c):.2f} ms, without {m('Bare',c):.2f} ms, ratio {m('Full',c)/m('Bare',c):.3f}")
PY
