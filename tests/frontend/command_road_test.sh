#!/usr/bin/env bash
# The game's road through the tarvex command: `tarvex run opening` headless with scripted input,
# the title and back-end options, and a back end that cannot be reached.
set -u
tarvex=$1
source "$(dirname "$0")/../lib/testlib.sh"
last_scene() { tail -n 1 "$1" | python3 -c 'import json, sys; print(json.load(sys.stdin)["scene"])'; }

# The project's scenes and templates load, and every scene that they load by name exists.
expect_status 0 "the project's scenes" "$tarvex" check
expect_in "$work/out" "no problems" "the project's scenes"

# Title ids: letters and digits only, from the option or the environment.
expect_status 2 "title id with a host in it" "$tarvex" run opening --frames 1 --title-id "evil.example/x"
expect_in "$work/err" "'evil.example/x' is not a title id (1 to 32 letters and digits)" "title id message"
TARVEX_TITLE_ID="a b" expect_status 2 "title id from the environment" "$tarvex" run opening --frames 1
expect_status 2 "unknown back end" "$tarvex" run opening --frames 1 --backend nowhere
expect_in "$work/err" "'nowhere': expected embedded, playfab or an http(s) URL" "back end message"

# A guest on a title of the studio's own (the embedded back end serves it), then the same device
# again: signed in at once, without the form.
echo '[{"at": 4.5, "click": "LoginCanvas/Panel/GuestButton"}]' >"$work/guest.json"
expect_status 0 "guest road" "$tarvex" run opening --seconds 6 --title-id STUDIO42 \
    --data-dir "$work/device" --input "$work/guest.json" --log "$work/guest.log" --dump "$work/guest.jsonl"
expect_in "$work/guest.log" "info Logged In as: " "guest signed in"
[ "$(last_scene "$work/guest.jsonl")" = mobileXXX ] || fail "guest road: the match did not load"
TARVEX_TITLE_ID=STUDIO42 expect_status 0 "second start" "$tarvex" run opening --seconds 5 \
    --data-dir "$work/device" --log "$work/again.log" --dump "$work/again.jsonl"
expect_in "$work/again.log" "info Logged In as: " "second start signed in"
[ "$(last_scene "$work/again.jsonl")" = mobileXXX ] || fail "second start: the match did not load"
# The same player as the first run.
grep -q "Logged In as: $(grep -o 'Logged In as: .*' "$work/guest.log" | cut -d' ' -f4)" "$work/again.log" \
    || fail "second start: another player than the first run's"

# Nothing listens at the port: the run goes on, the log names the code.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
expect_status 0 "closed port" "$tarvex" run opening --seconds 6 --backend "http://127.0.0.1:$port" \
    --data-dir "$work/offline" --input "$work/guest.json" --log "$work/offline.log" --dump "$work/offline.jsonl"
expect_in "$work/offline.log" "info ConnectionError" "closed port code"
expect_in "$work/offline.log" "error " "closed port report"
[ "$(last_scene "$work/offline.jsonl")" = opening ] || fail "closed port: left the login screen"

# A replay starts from the recording's stored settings, here a first start's (none): it shows
# the form although the --data-dir it writes to holds the guest's sign-in, which is kept aside.
cp "$work/device/settings.json" "$work/guest-settings.json"
cat >"$work/first-start.json" <<'JSON'
{"recording": {"scene": "opening", "seed": 1, "storedSettings": {"version": 1, "values": {}}},
 "frameTimes": [], "steps": []}
JSON
expect_status 0 "replay into a data directory" "$tarvex" run opening --seconds 5 \
    --input "$work/first-start.json" --data-dir "$work/device" --log "$work/replay.log" \
    --dump "$work/replay.jsonl"
expect_in "$work/err" "the replay starts from the recording's stored settings" "replay settings notice"
grep -q "Logged In as" "$work/replay.log" && fail "replay: signed in with the directory's settings"
tail -n 1 "$work/replay.jsonl" | python3 -c '
import json, sys
objects = {o["path"]: o for o in json.load(sys.stdin)["objects"]}
assert objects["LoginCanvas/Panel"]["activeInHierarchy"], "the form is hidden"' ||
    fail "replay: the form is not shown"
cmp -s "$work/guest-settings.json" "$(ls "$work/device"/settings.json.before-replay-* | head -n 1)" ||
    fail "replay: the directory's stored settings were not kept aside"
echo '{"recording": {"storedSettings": [1]}, "steps": []}' >"$work/bad-settings.json"
expect_status 3 "recording with broken stored settings" "$tarvex" run opening --frames 1 \
    --input "$work/bad-settings.json"
expect_in "$work/err" "bad-settings.json: recording.storedSettings: expected the stored settings as an object" "broken stored settings"

finish
