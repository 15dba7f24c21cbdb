#!/usr/bin/env bash
# A whole skirmish in the match scene, headless, as a player would play it: spawn as Zain, walk to
# the AK-47 ahead, pick it up (E), shoot the AI shooter ahead to 0 in bursts while it shoots back, reload (R);
# the dumps show each step.
set -u
tarvex=$1
here=$(dirname "$0")
source "$here/../lib/testlib.sh"

run_or_stop "$tarvex" run mobileXXX --character zain --seed 3 --seconds 12 \
    --input "$here/skirmish.json" --dump "$work/dump.jsonl" --dump-at 0.25,1.5,2,7,10

dump_checks "$work/dump.jsonl" "$work/log.txt" <<'PY'
import sys

from dumps import Checks, load, objects, fields
dumps = load(sys.argv[1])
check = Checks()

# The gun is held in the right hand: the rig hangs on the hand's grip.
AK47 = "Zain/Body/Armature/Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R/Grip.R/FPSRig/ak47"

start, walked, picked, late, reloading, end = dumps
o = objects(start)
check("Zain" in o and "Varuzur" not in o, "the chosen character spawns (not the scene's)")
check(abs(o["Zain"]["position"][2] - 285) < 0.2, "at the spawn point")
check(fields(o["Main Camera"], "ThirdPersonCamera")["target"] == "Zain", "the camera follows it")

o = objects(walked)
check(o["Zain"]["position"][2] < 282, "it walked towards the weapon")
check(o["Pickups/AK-47"]["active"], "the weapon still lies there")

o = objects(picked)
check(fields(o["Zain"], "Inventory")["items"] == [2], "the AK-47 is in the inventory")
check(not o["Pickups/AK-47"]["active"], "the world item is gone")
check(o[AK47]["active"], "the AK-47 is drawn")

hud = fields(o["GameManager"], "WeaponHud")
fired = fields(o[AK47], "ShooterWeapon")["shotsFired"]
check(hud["weaponName"] == "AK-47" and hud["reserve"] == 30 and hud["magazine"] == 30 - fired,
      "the HUD shows the drawn weapon with a magazine in reserve: %s" % hud)
check(fields(o["Canvas/Weapon/Ammo"], "Text")["text"] == "%d / 30" % hud["magazine"],
      "the ammunition label")

o = objects(late)
hud = fields(o["GameManager"], "WeaponHud")
ak = fields(o[AK47], "ShooterWeapon")
check(hud["magazine"] == ak["ammo"] and hud["magazine"] + hud["reserve"] + ak["shotsFired"] == 60,
      "a reload only moves rounds from the reserve: %s, %d fired" % (hud, ak["shotsFired"]))
check(hud["reloading"] == o["Canvas/Weapon/Reload"]["active"] and
      (not hud["reloading"] or 0 < hud["reloadProgress"] < 1), "the reload bar: %s" % hud)
bar = fields(o["GameManager"], "HealthBar")
check(abs(bar["health"] - fields(o["Zain"], "Cirvane.SimpleHealth")["Health"]) < 1e-4 and
      abs(fields(o["Canvas/HealthBar/Fill"], "Image")["fillAmount"] - bar["health"] / 100) < 1e-4,
      "the health bar shows the health left")
enemy = fields(o["Enemies/Enemy 1"], "AIShooter")
check(enemy["currentHealth"] == 0 and enemy["state"] == "Dead", "the AI shooter is shot to 0")
check(enemy["shotsFired"] > 0 and enemy["hits"] > 0, "it shot back and hit")
health = fields(o["Zain"], "Cirvane.SimpleHealth")["Health"]
check(health < 100, "the player was hit")
label = fields(o["Canvas/HealthLabel"], "Text")["text"]
check(label == "Health: <color=green>%g</color>" % health, "one health, one label: " + label)

feed = fields(o["GameManager"], "MatchFeed")
check(feed["aliveCount"] == 12 and fields(o["Canvas/Alive"], "Text")["text"] == "Alive: 12",
      "the counter drops by one")
check(feed["kills"] == 1 and "You eliminated Enemy 1 (AK-47)" in feed["killFeed"],
      "the kill is in the feed: %s" % feed["killFeed"])
ak = fields(o[AK47], "ShooterWeapon")
check(feed["damageDealt"] == ak["damage"] * ak["hits"] and ak["hits"] >= 6,
      "the damage dealt is every landed shot's")

# R part-way through the magazine: the reload shows its progress, then tops the magazine up
# from the reserve.
o = objects(reloading)
hud = fields(o["GameManager"], "WeaponHud")
check(hud["reloading"] and 0.3 < hud["reloadProgress"] < 0.7 and o["Canvas/Weapon/Reload"]["active"],
      "a reload half done shows so: %s" % hud)
before = hud["magazine"] + hud["reserve"]
o = objects(end)
hud = fields(o["GameManager"], "WeaponHud")
check(not hud["reloading"] and hud["magazine"] == 30 and hud["magazine"] + hud["reserve"] == before
      and not o["Canvas/Weapon/Reload"]["active"], "the reload moved rounds from the reserve: %s" % hud)
check(not o["Enemies/Enemy 1"]["active"], "the dead AI shooter is put away")
check("Zain" in o, "the player lives on")

errors = [l for l in open(sys.argv[2]) if " error " in l]
check(not errors, "no errors in the log: " + "".join(errors[:3]))
check.finish()
PY
finish
