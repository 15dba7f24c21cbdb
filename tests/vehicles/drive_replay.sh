#!/usr/bin/env bash
# The road through a car played in the window under a virtual display (Xvfb) and recorded;
# replayed headless, the recording gives the same dumps; and the road holds as it is read back
# from them (the character in the seat while driving, the car gone some way, out again and on
# the ground).
#     drive_replay.sh TARVEX SCENES_DIR SCRIPT
set -u
tarvex=$1 scenes=$2 script=$3
source "$(dirname "$0")/../lib/testlib.sh"
times=1.9,4,7.1,9.4

play_in_window "$tarvex" play --scenes "$scenes" --scene mobileXXX --seed 3 --frames 570 \
    --size 640x360 --input "$script" --record "$work/session.json" \
    --dump "$work/played.jsonl" --dump-at "$times" --data-dir "$work/data" ||
    fail "play: $(head -c 400 "$work/out")"

"$tarvex" run mobileXXX --scenes "$scenes" --input "$work/session.json" \
    --dump "$work/replayed.jsonl" --dump-at "$times" --data-dir "$work/data-replay" \
    >"$work/out" 2>&1 || fail "replay: $(head -c 400 "$work/out")"
cmp -s "$work/played.jsonl" "$work/replayed.jsonl" || fail "the replay's dumps differ"

# The road, read from the replay's dumps: before F, while driving, after V.
dump_checks "$work/replayed.jsonl" <<'PY'
import sys

from dumps import load
dumps = load(sys.argv[1])
def hero(d):
    return next(o for o in d["objects"] if o["path"].endswith("Varuzur"))
def car(d):
    return next(o for o in d["objects"] if o["path"] == "Car 2")
before, driving, after = dumps[0], dumps[1], dumps[3]
assert not hero(before)["path"].startswith("Car 2"), "seated before F"
assert hero(driving)["path"] == "Car 2/DriverSeat/Varuzur", hero(driving)["path"]
moved = abs(car(driving)["position"][0] - car(before)["position"][0])
assert moved > 5, f"the car moved {moved}"
assert hero(after)["path"] == "Varuzur", hero(after)["path"]
assert abs(hero(after)["position"][1]) < 0.05, hero(after)["position"]
PY

finish
