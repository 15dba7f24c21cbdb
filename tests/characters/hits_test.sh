#!/usr/bin/env bash
# Shots you can feel, in the match scene headless: as Zain, pick up the AK-47, shoot the AI
# shooter ahead once, then the ground at the feet once, then in a burst while it shoots back. The
# dumps show the muzzle's flash for its time and no longer, the hit's flash, the spark on the
# ground facing up, the view's recoil coming back to rest, the damage arc towards the shooter
# fading out, and not one object made by all the shots.
set -u
tarvex=$1
here=$(dirname "$0")
source "$here/../lib/testlib.sh"

run_or_stop "$tarvex" run mobileXXX --character zain --seed 3 --seconds 12 \
    --input "$here/hits.json" --dump "$work/dump.jsonl" \
    --dump-at 1.9,2,2.05,2.07,2.15,3.5,3.7,6.5

dump_checks "$work/dump.jsonl" <<'PY'
import math, sys

from dumps import Checks, load, objects, fields, enabled
dumps = load(sys.argv[1])
check = Checks()

def shown(dump, path):
    return [o for o in dump["objects"] if o["path"] == path and o["active"]]
def near(a, b, tolerance=1e-3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))
def forward(q):
    x, y, z, w = q
    return [2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)]

before, shot, still, gone, later, ground, groundLater, fight, end = dumps

# One shot at the AI shooter: a flash on the AK-47's muzzle, the shooter lit up, the view kicked.
o = objects(shot)
ak = next(x for x in shot["objects"] if x["path"].endswith("/FPSRig/ak47"))
muzzle = o[fields(ak, "ShooterWeapon")["muzzle"]]["position"]
flashes = shown(shot, "ShotEffects/MuzzleFlash")
check(len(flashes) == 1 and near(flashes[0]["position"], muzzle), "a flash at the muzzle: %s" % flashes)
impacts = fields(o["ShotEffects"], "ShotImpacts")
check(impacts["hitFlashes"] == 1 and impacts["flashing"] == 1, "the hit shooter flashes: %s" % impacts)
camera = fields(o["Main Camera"], "ThirdPersonCamera")
shake = fields(o["Main Camera"], "Camera")["shakeAngles"]
check(camera["recoil"] > 0.5 and near(shake, [-camera["recoil"], 0, 0]),
      "the view kicks up: %s, %s" % (camera["recoil"], shake))
check(len(shown(still, "ShotEffects/MuzzleFlash")) == 1, "the flash still shows 50 ms on")
check(not any(near(f["position"], muzzle) for f in shown(gone, "ShotEffects/MuzzleFlash")),
      "the flash is gone after its 60 ms")
check(fields(objects(later)["ShotEffects"], "ShotImpacts")["flashing"] == 0,
      "the hit's flash is over after its 0.1 s")

# One shot at the ground: a spark there, facing up, gone after its time.
sparks = shown(ground, "ShotEffects/ImpactSpark")
check(len(sparks) == 1 and abs(sparks[0]["position"][1]) < 0.1 and
      near(forward(sparks[0]["rotation"]), [0, 1, 0]), "a spark on the ground, facing up: %s" % sparks)
check(not shown(groundLater, "ShotEffects/ImpactSpark"), "the spark is gone after 0.15 s")

# The AI shooter hits back: an arc shows towards it (ahead, up on the screen), fading.
o = objects(fight)
indicator = fields(o["GameManager"], "DamageIndicator")
lit = [i for i, a in enumerate(indicator["alphas"]) if a > 0]
check(indicator["shown"] > 0 and len(lit) == 1 and abs(indicator["angles"][lit[0]]) < 10,
      "one arc towards the shooter ahead: %s" % indicator)
if lit:
    arc = o["Canvas/DamageArcs/Arc %d" % (lit[0] + 1)]
    image, rect = fields(arc, "Image"), fields(arc, "ScreenRect")
    check(enabled(arc, "Image") and abs(image["color"][3] - indicator["alphas"][lit[0]]) < 1e-6 and
          rect["screenPosition"][1] > 700, "the arc is drawn above the crosshair: %s %s" % (image, rect))

# At the end everything is at rest, and all the shots made no object.
o = objects(end)
indicator = fields(o["GameManager"], "DamageIndicator")
check(all(a == 0 for a in indicator["alphas"]) and
      not any(enabled(o["Canvas/DamageArcs/Arc %d" % i], "Image") for i in range(1, 5)),
      "the arcs have faded out")
check(fields(o["Main Camera"], "ThirdPersonCamera")["recoil"] == 0 and
      fields(o["Main Camera"], "Camera")["shakeAngles"] == [0, 0, 0], "the view is back at rest")
flashes = fields(o["ShotEffects"], "MuzzleFlashes")
check(flashes["flashes"] > 20, "a flash for every shot: %s" % flashes)
check(len({len(d["objects"]) for d in dumps}) == 1, "as many objects in every dump: %s" %
      [len(d["objects"]) for d in dumps])

check.finish()
PY
finish
