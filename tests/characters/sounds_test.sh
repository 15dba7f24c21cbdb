#!/usr/bin/env bash
# The match's sounds, headless, read back from the dumps as a player's session makes them: walk,
# pick up the AK-47 (E), shoot the AI shooter ahead until it dies, reload (R), run (shift),
# crouch (C) and walk on, stand, throw a frag grenade (H, fire) and wait for the zone's alarm.
# Each source counts the one-shots it started (`oneShotsStarted`, `lastOneShot`).
set -u
tarvex=$1
here=$(dirname "$0")
source "$here/../lib/testlib.sh"

run_or_stop "$tarvex" run mobileXXX --character zain --seed 3 --seconds 20 \
    --input "$here/sounds.json" --dump "$work/dump.jsonl" \
    --dump-at 0.5,1.5,2.05,8.9,9.2,10,11.9,12,14,14.9,15.1,18

dump_checks "$work/dump.jsonl" "$work/log.txt" <<'PY'
import sys

from dumps import Checks, load, objects, fields
dumps = load(sys.argv[1])
check = Checks()

def clip(c):
    return c["clip"] if c else None

at = {round(d["time"], 2): objects(d) for d in dumps}
# The rig hangs wherever the character's hand is: its parts are found by the end of their path.
RIG = next(p for p in at[0.5] if p.startswith("Zain/") and p.endswith("/FPSRig"))
def source(t, path): return fields(at[t][path], "AudioSource")
def steps(t): return fields(at[t]["Zain"], "Footsteps")

# Footsteps: by stride, so a run's come faster than a walk's, and a crouch's slower and quieter;
# none while standing.
walk = steps(1.5)["steps"] - steps(0.5)["steps"]
run = (steps(12)["steps"] - steps(10)["steps"]) / 2
crouch = (steps(14)["steps"] - steps(12)["steps"]) / 2
check(run > walk > crouch > 0, "steps a second, walking %g, running %g, crouched %g" % (walk, run, crouch))
check(steps(11.9)["lastVolume"] > steps(1.5)["lastVolume"] > steps(14)["lastVolume"] > 0,
      "a run sounds louder than a walk, a crouch quieter: %s" %
      [steps(t)["lastVolume"] for t in (11.9, 1.5, 14)])
check(steps(14.9)["steps"] == steps(14)["steps"], "no steps standing")
feet = source(14, "Zain/Feet")
check(feet["oneShotsStarted"] == steps(14)["steps"] and feet["spatialBlend"] == 1 and
      clip(feet["lastOneShot"]).startswith("Footstep"), "each step plays at the feet: %s" % feet)
enemy = at[8.9]["Enemies/Enemy 1"]
ai = fields(enemy, "Footsteps")
check(ai["steps"] > 0 and fields(enemy, "AudioSource")["oneShotsStarted"] ==
      ai["steps"] + fields(enemy, "AIShooter")["shotsFired"],
      "the AI shooter's steps (as it closes in) and shots play on its source")

# The pick-up, the reload.
check(source(1.5, "Zain/PickUpSound")["oneShotsStarted"] == 0 and
      source(2.05, "Zain/PickUpSound")["oneShotsStarted"] == 1, "the pick-up sounds once")
before, after = (source(t, RIG + "/ReloadSound")["oneShotsStarted"] for t in (8.9, 9.2))
check(after == before + 1 and fields(at[9.2][RIG + "/ak47"], "ShooterWeapon")["isReloading"],
      "R starts a reload and its sound: %d, then %d" % (before, after))

# Hit confirmation: one for each of the player's landed shots, the kill's last; the AI's shots
# at the player play none.
hud = source(2.05, "GameManager")
check(hud["oneShotsStarted"] >= 1 and clip(hud["lastOneShot"]) == "HitConfirm",
      "the first landed shot ticks: %s" % hud)
marker = fields(at[8.9]["GameManager"], "HitMarker")
hud = source(8.9, "GameManager")
check(hud["oneShotsStarted"] == marker["hitMarks"] + marker["killMarks"] and
      marker["killMarks"] == 1 and clip(hud["lastOneShot"]) == "KillConfirm",
      "a sound for every mark, the kill's last: %s, %s" % (marker, hud))
check(fields(at[8.9]["Zain"], "Cirvane.SimpleHealth")["Health"] < 100,
      "the AI shooter's shots landed too")

# The zone's alarm, five seconds before the first shrink (its wait ends at 20 s).
warning = lambda t: fields(at[t]["Zone"], "Cirvane.ZoneWarning")["Warnings"]
alarm = source(15.1, "Zone")
check(warning(14.9) == 0 and warning(15.1) == 1 and alarm["oneShotsPlaying"] == 1 and
      clip(alarm["lastOneShot"]) == "ZoneWarning", "the alarm sounds once at 15 s: %s" % alarm)

# The grenade's blast, heard from where it went off, on an object that goes when it has played.
check("One shot audio" not in at[14.9], "no blast before the grenade goes off")
blast = at[18].get("One shot audio")
check(blast and fields(blast, "AudioSource")["isPlaying"] and
      clip(fields(blast, "AudioSource")["playingClip"]) == "Explosion" and
      fields(blast, "AudioSource")["spatialBlend"] == 1, "the blast sounds where it went off")
check("One shot audio" not in objects(dumps[-1]), "and its object is gone once it has played")

bad = [l for l in open(sys.argv[2]) if " error " in l or "audio source" in l or "no clip" in l]
check(not bad, "no errors or refused sounds in the log: " + "".join(bad[:3]))
check.finish()
PY
finish
