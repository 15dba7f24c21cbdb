#!/usr/bin/env bash
# A session played in a window under a virtual display (Xvfb), its clicks sent as SDL mouse
# events, is recorded; replayed headless it gives the same dumps and log. One changed step (the
# first press lands elsewhere) changes the replay.
#     record_replay.sh TARVEX SCENES_DIR SCRIPT
set -u
tarvex=$1 scenes=$2 script=$3
source "$(dirname "$0")/../lib/testlib.sh"

play_in_window "$tarvex" play --scenes "$scenes" --scene Window --frames 30 --size 640x360 \
    --input "$script" --record "$work/session.json" --dump "$work/played.jsonl" \
    --dump-at 0.05,0.2 --log "$work/played.log" --data-dir "$work/data" ||
    fail "play: $(head -c 400 "$work/out")"
grep -q '"pointer":"down"' "$work/session.json" || fail "the recording holds no press"
grep -q '"active":"Canvas/Panel"' "$work/session.json" || fail "the recording lacks the script's step"

replay() {  # recording, dumps, log
    "$tarvex" run Window --scenes "$scenes" --input "$1" --dump "$2" --dump-at 0.05,0.2 \
        --log "$3" --data-dir "$work/data-replay" >"$work/out" 2>&1 ||
        fail "replay: $(head -c 400 "$work/out")"
}
replay "$work/session.json" "$work/replayed.jsonl" "$work/replayed.log"
cmp -s "$work/played.jsonl" "$work/replayed.jsonl" || fail "the replay's dumps differ"
cmp -s "$work/played.log" "$work/replayed.log" || fail "the replay's log differs"
[ "$(wc -l <"$work/replayed.jsonl")" -eq 3 ] || fail "three dumps expected"

# The first press lands on nothing: the button is never clicked.
sed '0,/"pointer":"down","x":[0-9.]*/s//"pointer":"down","x":1.0/' "$work/session.json" \
    >"$work/changed.json"
cmp -s "$work/session.json" "$work/changed.json" && fail "the step was not changed"
replay "$work/changed.json" "$work/changed.jsonl" "$work/changed.log"
cmp -s "$work/played.jsonl" "$work/changed.jsonl" && fail "a changed press changed nothing"

finish
