#!/usr/bin/env bash
# The tutorial played through the tarvex command with scripted input, as a player would: from the
# menu (high graphics, Maria, Tutorial) through Continue, the stick, the pick-up, the fight, the
# ability and its blast, to the Finish button and "LastScene"; the dumps show each step.
# scripts/screenshots.sh plays the same input in the window for the README's picture.
set -u
tarvex=$1
here=$(dirname "$0")
source "$here/../lib/testlib.sh"

run_or_stop "$tarvex" run SchoolSceneMenu --seed 1 --seconds 67 \
    --input "$here/road.json" --dump "$work/dump.jsonl" --dump-at 5,20,24.5,30,50

dump_checks "$work/dump.jsonl" "$work/log.txt" <<'PY'
import sys

from dumps import Checks, load, objects, fields
dumps = load(sys.argv[1])
check = Checks()

def subtitle(o):
    return fields(o["Canvas/Subtitles/Line"], "Text")["text"]

intro, collect, look, fight, closing, end = dumps
o = objects(intro)
check(intro["scene"] == "tutorial", "the menu's button loads the tutorial")
check("Maria" in o and fields(o["Maria"], "TarvexActionMode")["isTuto"], "Maria, in tutorial mode")
check(fields(o["Maria"], "Cirvane.SimpleHealth") is None, "without zone health")
check(o["PostProcessing"]["active"], "post-processing at the high setting")
clips = fields(o["Tutorial"], "TutorialManager")["allclips"]
check(len(clips) == 16 and all(c["length"] > 0.5 and c["file"] for c in clips),
      "sixteen clips, each with its file's length")
voice = fields(o["Voice"], "AudioSource")
check(voice["isPlaying"] and voice["playingClip"]["clip"] == clips[7]["clip"], "the second line plays")
check(subtitle(o).startswith("This is your chance"), "its subtitle")

o = objects(collect)
check(subtitle(o) == "Collect a weapon", "the weapon step: " + subtitle(o))
check(all(o["JumpWalls/Wall %d" % i]["active"] for i in (1, 2, 3)), "the jump walls")

o = objects(look)
check(subtitle(o) == "Look For Enemies", "the pick-up leads on: " + subtitle(o))
check(fields(o["Maria"], "Inventory")["items"] == [2], "the AK-47 is taken")

o = objects(fight)
check(subtitle(o) == "Use your ability", "the three are down: " + subtitle(o))
check(all(fields(o["Enemies/Enemy %d" % i], "AIShooter")["currentHealth"] == 0 for i in (1, 2, 3)),
      "shot to 0")
check(sum(1 for p in o if p == "TutorialEnemy") == 1, "one enemy made for the ability step")

o = objects(closing)
check(subtitle(o).startswith("Congratulaions"), "the blast met the goal: " + subtitle(o))
check(end["scene"] == "LastScene", "Finish leads to LastScene")

log = open(sys.argv[2]).read().splitlines()
check(sum(" info APPLY DAMAGE" in l for l in log) == 1, "the goal logs once")
errors = [l for l in log if " error " in l or " warning " in l]
check(not errors, "no errors or warnings in the log: " + "\n".join(errors[:3]))
check.finish()
PY
finish
