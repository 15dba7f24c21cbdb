#!/usr/bin/env bash
# Runs the tarvex command the way users and tools do and checks what it promises.
set -u
tarvex=$1
scenes=$2
source "$(dirname "$0")/../lib/testlib.sh"

# Exit statuses and their messages.
expect_status 2 "unknown option" "$tarvex" run Labels --scenes "$scenes" --bogus
expect_status 2 "bad number" "$tarvex" run Labels --scenes "$scenes" --frames many
expect_in "$work/err" "'many' is not a number of frames" "bad number message"
expect_status 2 "frames and seconds" "$tarvex" run Labels --scenes "$scenes" --frames 1 --seconds 1
expect_status 2 "unknown character" "$tarvex" run Labels --scenes "$scenes" --character bob
expect_in "$work/err" "'bob' is not a character (maria, zain, varuzur or damien)" "unknown character message"
expect_status 0 "a character by name" "$tarvex" run Labels --scenes "$scenes" --frames 1 --character Zain
expect_status 3 "missing scene" "$tarvex" run Nowhere --scenes "$scenes"
expect_in "$work/err" "Nowhere.json: no such scene file" "missing scene message"
expect_status 3 "broken scene" "$tarvex" run "$scenes/broken/Bad.json"
expect_in "$work/err" "Bad.json: objects[0].components[0].type: unknown type 'NoSuchType'" "broken scene message"
expect_in "$work/err" "Bad.json: objects[1].layer: layer 99 is outside 0..31" "broken scene, second problem"
echo '[{"at": 0, "key": "nokey"}, {"at": "soon", "quit": true}]' >"$work/bad-input.json"
expect_status 3 "broken input" "$tarvex" run Labels --scenes "$scenes" --input "$work/bad-input.json"
expect_in "$work/err" "bad-input.json: [0].key: unknown key 'nokey'" "broken input message"
expect_in "$work/err" "bad-input.json: [1].at:" "broken input, second problem"
# Hostile and careless files: refused with the file and the place, never a crash or a stall.
expect_status 2 "tiny frame time" "$tarvex" run Labels --scenes "$scenes" --dt 1e-45
expect_in "$work/err" "'1e-45' is not a frame time of at least 0.0001 s" "tiny frame time message"
echo '[{"at": 0, "dt": 1e-45}]' >"$work/tiny-dt.json"
expect_status 3 "tiny scripted frame time" "$tarvex" run Labels --scenes "$scenes" --input "$work/tiny-dt.json"
expect_in "$work/err" "tiny-dt.json: [0].dt: the frame time must be at least 0.0001 s" "tiny scripted frame time message"
python3 -c 'print("[{\"at\": 0, \"quit\": true, \"x\": " + "[" * 100000 + "]" * 100000 + ", \"y\": 1}]")' >"$work/deep-input.json"
expect_status 3 "deep input script" "$tarvex" run Labels --scenes "$scenes" --input "$work/deep-input.json"
expect_in "$work/err" "deep-input.json:1:" "deep input script place"
expect_in "$work/err" "nest deeper than 128 levels" "deep input script message"
echo '[{"at": 0, "axis": "Horizontal", "value": 1e39}, {"at": 1e400, "quit": true}]' >"$work/big-input.json"
# A recording that names frames no run reaches, or a character that does not exist.
printf '{"recording": {}, "steps": [{"frame": 9223372036854775807, "quit": true}]}' >"$work/far.json"
expect_status 3 "a step beyond any run" "$tarvex" run Labels --scenes "$scenes" --input "$work/far.json"
expect_in "$work/err" "far.json: steps[0].frame: frame 9223372036854775807 is beyond the 100000000 frames" "a step beyond any run message"
printf '{"recording": {}, "steps": [{"frame": 1000000000000, "answer": 0, "path": "/Client/LoginWithCustomID", "outcome": {}}]}' >"$work/far-answer.json"
expect_status 3 "an answer beyond any run" "$tarvex" run Labels --scenes "$scenes" --input "$work/far-answer.json"
expect_in "$work/err" "far-answer.json: steps[0].frame: frame 1000000000000 is beyond" "an answer beyond any run message"
printf '{"recording": {"character": "bob"}, "steps": []}' >"$work/bob.json"
expect_status 3 "a recording of an unknown character" "$tarvex" run Labels --scenes "$scenes" --input "$work/bob.json"
expect_in "$work/err" "bob.json: recording.character: 'bob' is not a character (maria, zain, varuzur or damien)" "a recording of an unknown character message"
expect_status 3 "numbers out of range in input" "$tarvex" run Labels --scenes "$scenes" --input "$work/big-input.json"
expect_in "$work/err" "big-input.json:1:" "numbers out of range in input place"
expect_in "$work/err" "[1].at: the number 1e400 is out of range" "numbers out of range in input message"
echo '{"name": "Big", "objects": [{"name": "A", "position": [0, 1e400, 0]}]}' >"$work/Big.json"
expect_status 3 "number out of range in a scene" "$tarvex" run "$work/Big.json"
expect_in "$work/err" "Big.json:1:59: objects[0].position[1]: the number 1e400 is out of range" "number out of range message"
mkdir -p "$work/Dir.json"
expect_status 3 "directory as a scene" "$tarvex" run "$work/Dir.json"
expect_in "$work/err" "Dir.json: cannot be loaded: it is a directory, not a file" "directory as a scene message"
expect_status 2 "backend off loopback" "$tarvex" backend --listen 10.0.0.1:80 --data-dir "$work/data"
expect_in "$work/err" "loopback addresses only" "backend off loopback message"
expect_status 0 "help" "$tarvex" --help
expect_in "$work/out" "run" "help lists run"

# Check: every problem, and success on good files.
expect_status 3 "check broken" "$tarvex" check --scenes "$scenes/broken"
expect_in "$work/err" "2 problem(s)" "check counts problems"
expect_status 0 "check good" "$tarvex" check --scenes "$scenes" Labels

# A broken project settings file is refused by check and run, naming the place.
mkdir -p "$work/settings"
cp "$scenes/Labels.json" "$work/settings/"
echo '{"layers": {"8": "Player", "40": "Far"}, "tags": [1]}' >"$work/settings/ProjectSettings.json"
expect_status 3 "check broken settings" "$tarvex" check --scenes "$work/settings"
expect_in "$work/err" "ProjectSettings.json: layers.40: '40' is not a layer number 0..31" "settings message"
expect_in "$work/err" "ProjectSettings.json: tags[0]: expected a tag name" "settings, second problem"
expect_status 3 "run with broken settings" "$tarvex" run Labels --scenes "$work/settings" --frames 1
expect_in "$work/err" "ProjectSettings.json: layers.40:" "run names the settings' problem"
# The window refuses it the same way, before it opens (in a build with a window, under Xvfb).
if command -v xvfb-run >/dev/null && ! env -u DISPLAY -u WAYLAND_DISPLAY "$tarvex" play \
    --scenes "$scenes" --scene Labels --frames 1 2>&1 | grep -q "this build has no window"; then
    play_in_window "$tarvex" play --scenes "$work/settings" --scene Labels --frames 1
    status=$?
    [ "$status" -eq 3 ] || fail "play with broken settings: exit $status, expected 3"
    expect_in "$work/out" "ProjectSettings.json: layers.40:" "play names the settings' problem"
fi
echo '{"layers": {"8": "Player"}}' >"$work/settings/ProjectSettings.json"
expect_status 0 "check good settings" "$tarvex" check --scenes "$work/settings"
expect_in "$work/out" "2 file(s), no problems" "settings counted as a file"

# Dumps, the log and scripted input.
cat >"$work/input.json" <<'JSON'
[{"at": 0.5, "set": "Canvas/Label", "component": "Text", "field": "text", "value": "changed"},
 {"at": 0.5, "key": "escape", "down": true},
 {"at": 1.0, "dt": 0.25},
 {"at": 2.0, "quit": true}]
JSON
expect_status 0 "scripted run" "$tarvex" run Labels --scenes "$scenes" --seconds 100 \
    --input "$work/input.json" --dump "$work/dump.jsonl" --dump-at 0,0.5,1.5 --log "$work/log.txt" --seed 7
lines=$(wc -l <"$work/dump.jsonl")
[ "$lines" -eq 4 ] || fail "dump lines: $lines, expected 4 (three times and the end)"
python3 - "$work/dump.jsonl" <<'PY' || fail "dump contents"
import json, sys
dumps = [json.loads(line) for line in open(sys.argv[1])]
first, at_half, at_one_half, end = dumps
assert first["frame"] == 0 and first["time"] == 0, first
assert first["scene"] == "Labels", first["scene"]
for key in ("frame", "time", "timeScale", "scene", "quality", "objects"):
    assert key in first, key
paths = [o["path"] for o in first["objects"]]
assert paths == ["Canvas", "Canvas/Label", "Hidden"], paths
label = first["objects"][1]
text = label["components"][0]
assert text["type"] == "Text" and text["enabled"] is True and text["fields"]["text"] == "start", label
assert first["objects"][2]["active"] is False and first["objects"][2]["activeInHierarchy"] is False
assert at_half["time"] >= 0.5 and at_half["objects"][1]["components"][0]["fields"]["text"] == "changed", at_half
# 1/60 s frames until 1.0, then 0.25 s frames: 1.5 is reached exactly, and the quit at 2.0 ends the run.
assert abs(at_one_half["time"] - 1.5) < 1e-4, at_one_half["time"]
assert abs(end["time"] - 2.0) < 1e-4, end["time"]
# The run ended by a quit: its final dump shows the scene as it stood, not a torn-down one.
assert [o["path"] for o in end["objects"]] == paths, end["objects"]
for o in first["objects"]:
    assert set(o) == {"path", "active", "activeInHierarchy", "layer", "tag", "position", "rotation", "localScale", "components"}, o
PY
if [ -s "$work/log.txt" ]; then
    head -1 "$work/log.txt" | grep -qE '^[0-9]+ [0-9.]+ (info|warning|error) ' || fail "log line format: $(head -1 "$work/log.txt")"
fi

# Controls as a player (and a scene control) would use them.
cat >"$work/controls.json" <<'JSON'
[{"at": 0.1, "click": "Canvas/Go"},
 {"at": 0.2, "text": "Canvas/Email", "value": "a@b.c"},
 {"at": 0.3, "toggle": "Canvas/Switch", "value": false},
 {"at": 0.4, "call": "Canvas/Volume", "component": "Slider", "method": "SetValue", "arg": 5},
 {"at": 0.4, "click": "Canvas/Nowhere"}]
JSON
expect_status 0 "controls run" "$tarvex" run Controls --scenes "$scenes" --seconds 0.35 \
    --input "$work/controls.json" --dump "$work/controls1.jsonl"
expect_status 0 "controls run" "$tarvex" run Controls --scenes "$scenes" --seconds 0.5 \
    --input "$work/controls.json" --dump "$work/controls2.jsonl"
expect_in "$work/err" "no object at 'Canvas/Nowhere'" "a click on a missing object is logged"
python3 - "$work/controls1.jsonl" "$work/controls2.jsonl" <<'PY' || fail "controls"
import json, sys
def fields(path):
    dump = json.loads(open(path).read())
    return {o["path"]: o["components"][0]["fields"] for o in dump["objects"] if o["components"]}
before, after = fields(sys.argv[1]), fields(sys.argv[2])
assert abs(before["Canvas/Volume"]["value"] - 0.75) < 1e-6, before["Canvas/Volume"]
assert before["Canvas/Email"]["text"] == "a@b.c", before["Canvas/Email"]
assert before["Canvas/Switch"]["isOn"] is False, before["Canvas/Switch"]
assert after["Canvas/Volume"]["value"] == 1.0, after["Canvas/Volume"]  # clamped to the maximum
PY

# Same seed, same run: dumps are identical.
"$tarvex" run Labels --scenes "$scenes" --frames 30 --seed 3 --dump "$work/a.jsonl" >/dev/null 2>&1
"$tarvex" run Labels --scenes "$scenes" --frames 30 --seed 3 --dump "$work/b.jsonl" >/dev/null 2>&1
cmp -s "$work/a.jsonl" "$work/b.jsonl" || fail "two runs with one seed differ"
python3 -c "import json,sys; d=json.loads(open(sys.argv[1]).read()); assert d['frame']==29, d['frame']" "$work/a.jsonl" || fail "--frames 30 ends at frame 29"

# A recording replays with its own seed, window and frame times, as many frames as it holds.
cat >"$work/session.json" <<'JSON'
{"recording": {"scene": "Labels", "seed": 5, "window": [800, 600]},
 "frameTimes": [0.02, 0.03, 0.02, 0.5],
 "steps": [{"frame": 1, "key": "W", "down": true}, {"frame": 2, "pointer": "down", "x": 3, "y": 4}]}
JSON
expect_status 0 "replay" "$tarvex" run Labels --scenes "$scenes" --input "$work/session.json" \
    --dump "$work/replay.jsonl"
python3 -c "import json,sys; d=json.loads(open(sys.argv[1]).read()); assert (d['frame'], round(d['time'], 4)) == (4, 0.4033), d['time']" "$work/replay.jsonl" || fail "a replay runs its recorded frames and times (the last capped at 1/3 s)"
expect_status 0 "replay in another scene" "$tarvex" run Controls --scenes "$scenes" \
    --input "$work/session.json" --frames 1
expect_in "$work/err" "was recorded from the scene \"Labels\", not Controls" "replay scene warning"
echo '{"recording": {"seed": -1, "window": [0, 5]}, "frameTimes": [], "steps": [], "more": 1}' >"$work/bad-session.json"
expect_status 3 "broken recording" "$tarvex" run Labels --scenes "$scenes" --input "$work/bad-session.json"
expect_in "$work/err" "bad-session.json: recording.seed: expected the seed as a whole number" "broken recording seed"
expect_in "$work/err" "bad-session.json: recording.window: expected the window size" "broken recording window"
expect_in "$work/err" "bad-session.json: more: unknown entry 'more'" "broken recording entry"

finish
