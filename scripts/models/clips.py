# The characters' clips, written as poses over normalised time and baked at 30 frames a second,
# one action per clip, each action on its own NLA track so that the exporter writes it as its own
# glTF animation under the action's name.
#
# A pose maps a bone to Euler angles in degrees about the body's own axes (X: the left-right axis,
# Y: the back axis, Z: up), applied X first:
#   x > 0 tips the top of a part forwards (a nod; a bowing chest) and so swings a hanging part
#         backwards: a thigh forwards is x < 0, a bent knee x > 0, a bent elbow x < 0, a toe
#         pointing down x > 0, an arm raised to the front x = -90;
#   y < 0 raises the left arm out to the side, y > 0 the right one;
#   z > 0 turns a part to the character's left.
# "loc" moves the hips, in metres along the same axes (-Y is forwards).
#
# Walk, Run and CrouchWalk are in place, their feet placed by solving each leg for the foot's path:
# a planted foot slides back at exactly the gait's speed, so the body moved at that speed keeps
# its feet still on the ground. Walk: 1.5 m/s, a 0.8 s cycle (24 frames) of two 0.6 m steps.
# Run: 4.5 m/s, a 0.6 s cycle (18 frames) of two 1.35 m strides with a flight between them.
# CrouchWalk: 0.75 m/s, a 0.9 s cycle (27 frames) of two 0.34 m steps. Loops (Idle, Walk, Run,
# CrouchIdle, CrouchWalk, Aim, Driving) end on their first pose.
import math

import bpy
from mathutils import Euler, Vector

from humanoid import BONE_NAMES

FPS = 30


def smooth(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    """Blends two poses (missing bones and offsets count as zero)."""
    out = {}
    for k in set(a) | set(b):
        va = a.get(k, (0.0, 0.0, 0.0))
        vb = b.get(k, (0.0, 0.0, 0.0))
        out[k] = tuple(x + (y - x) * t for x, y in zip(va, vb))
    return out


def add(a, b):
    out = dict(a)
    for k, v in b.items():
        base = out.get(k, (0.0, 0.0, 0.0))
        out[k] = tuple(x + y for x, y in zip(base, v))
    return out


def keyed(keys, t):
    """Eased blend through (time, pose) keys at normalised times."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, p0), (t1, p1) in zip(keys, keys[1:]):
        if t <= t1:
            return mix(p0, p1, smooth((t - t0) / (t1 - t0)) if t1 > t0 else 1.0)
    return keys[-1][1]


# Poses ----------------------------------------------------------------------------------------

REST = {}

# The gun carried at the right hip: the forearm forwards and the wrist turned so that a gun on
# the grip points ahead and 35 degrees down (solved from the aiming pose, in which the grip's
# axes are the body's), never out to the side or at the feet.
CARRY = {"UpperArm.R": (-10, 4, 10), "LowerArm.R": (-60, 0, 0), "Hand.R": (-4.5, -35, -24.4)}

IDLE = dict({
    "UpperArm.L": (2, -4, 0),
    "LowerArm.L": (-12, 0, 0),
    "Hand.L": (0, 0, 0),
    "UpperLeg.L": (0, -3, 0), "UpperLeg.R": (0, 3, 0),
}, **CARRY)

# The rifle held to the right shoulder, both hands on it.
AIM = {
    "Spine": (4, 0, 8), "Chest": (2, 0, 6), "Head": (4, 0, -12),
    "UpperArm.R": (-72, 0, 32), "LowerArm.R": (-58, 0, 0), "Hand.R": (10, 0, 0),
    "UpperArm.L": (-86, 0, -36), "LowerArm.L": (-14, 0, 0), "Hand.L": (0, 0, 0),
    "UpperLeg.L": (-8, -6, 0), "LowerLeg.L": (8, 0, 0),
    "UpperLeg.R": (6, 6, 0), "LowerLeg.R": (6, 0, 0), "Foot.R": (-8, 0, 0),
}

# Weapon held low and ready, used while crouching.
LOW_READY = {
    "UpperArm.R": (-35, 8, 15), "LowerArm.R": (-65, 0, 0),
    "UpperArm.L": (-55, 0, -30), "LowerArm.L": (-45, 0, 0),
}


def crouch(thigh_l=72, shin_l=40, thigh_r=68, shin_r=40):
    """A squat whose thighs stand `thigh` degrees forward of vertical and shins `shin` degrees
    back, hips lowered to keep the feet on the ground."""
    drop = 0.42 * (math.cos(math.radians((thigh_l + thigh_r) / 2)) +
                   math.cos(math.radians((shin_l + shin_r) / 2))) + 0.09
    return {
        "loc": (0, 0.12, drop - 0.95),
        "UpperLeg.L": (-thigh_l, -4, 0), "LowerLeg.L": (thigh_l + shin_l, 0, 0),
        "Foot.L": (-shin_l, 0, 0),
        "UpperLeg.R": (-thigh_r, 4, 0), "LowerLeg.R": (thigh_r + shin_r, 0, 0),
        "Foot.R": (-shin_r, 0, 0),
        "Spine": (24, 0, 0), "Chest": (6, 0, 0), "Head": (-22, 0, 0),
    }


CROUCH = add(crouch(), LOW_READY)

# Clips: name -> (seconds, loop, pose function of normalised time) ----------------------------

def idle(t):
    b = math.sin(2 * math.pi * t)
    return add(IDLE, {"Chest": (1.5 * b, 0, 0), "Head": (-1.0 * b, 0, 1.5 * b),
                      "Spine": (0.8 * b, 0, 0), "loc": (0, 0, 0.004 * b),
                      "UpperArm.L": (1.0 * b, 0, 0), "UpperArm.R": (1.0 * b, 0, 0)})


THIGH, SHIN = 0.42, 0.42     # hip joint to knee, knee to ankle
HIP_JOINT, ANKLE = 0.93, 0.09  # their heights at rest
REACH = 0.997 * (THIGH + SHIN)


def leg_ik(forward, down):
    """Thigh angle forwards of vertical and knee bend (degrees) that put the ankle `forward`
    and `down` metres from the hip joint, the knee bending forwards."""
    d = min(math.hypot(forward, down), REACH)
    phi = math.atan2(forward, down)
    beta = math.acos(max(-1.0, min(1.0, (THIGH ** 2 + d * d - SHIN ** 2) / (2 * THIGH * d))))
    knee = math.pi - math.acos(max(-1.0, min(1.0, (THIGH ** 2 + SHIN ** 2 - d * d) /
                                                   (2 * THIGH * SHIN))))
    return math.degrees(phi + beta), math.degrees(knee)


def gait(t, seconds, speed, stance, hip_top, sink, lift, toe, arm, elbow, lean, twist):
    """A cycle in place whose planted foot slides back at exactly `speed` (m/s): each foot is
    on the ground for the `stance` share of the cycle, then swings forward lifted by `lift`;
    the hips ride at `hip_top` (hip joint height) but no higher than the planted legs reach,
    and sink by `sink` in the middle of each stance."""
    span = speed * seconds * stance
    feet = {}
    for side, offset in (("L", 0.0), ("R", 0.5)):
        p = (t + offset) % 1.0
        if p < stance:
            u = p / stance
            fwd, up = span / 2 - span * u, 0.0
            pitch = -10 * (1 - smooth(u / 0.15)) + toe * smooth((u - 0.75) / 0.25)
            planted = True
        else:
            u = (p - stance) / (1 - stance)
            fwd = -span / 2 + span * smooth(u)
            up = lift * math.sin(math.pi * u ** 0.8)
            pitch = toe * (1 - smooth(u * 1.5)) - 10 * smooth((u - 0.6) / 0.4)
            planted = False
        feet[side] = (fwd, up, pitch, planted, p)
    hip = hip_top
    for fwd, up, pitch, planted, p in feet.values():
        if planted:
            hip = min(hip, ANKLE + math.sqrt(REACH ** 2 - fwd * fwd),
                      hip_top - sink * math.sin(math.pi * p / stance))
    pose = {"loc": (0, 0, hip - HIP_JOINT), "Spine": (lean, 0, 0)}
    swing = math.cos(2 * math.pi * t)  # 1 as the left foot lands in front
    pose["Hips"] = (0, 0, -twist * swing)
    pose["Chest"] = (lean * 0.4, 0, twist * 1.6 * swing)
    pose["Head"] = (-lean * 1.2, 0, -twist * 0.6 * swing)
    for side, sign in (("L", 1), ("R", -1)):
        fwd, up, pitch, planted, p = feet[side]
        thigh, knee = leg_ik(fwd, hip - ANKLE - up)
        pose["UpperLeg." + side] = (-thigh, -2 * sign, 0)
        pose["LowerLeg." + side] = (knee, 0, 0)
        pose["Foot." + side] = (thigh - knee + pitch, 0, 0)
        back = sign * swing  # 1: this arm swung back
        pose["UpperArm." + side] = (arm * back, -6 * sign, 0)
        pose["LowerArm." + side] = (-elbow - 0.35 * elbow * max(0.0, -back), 0, 0)
    # The right arm carries the gun, swinging a little with the stride.
    for bone, (x, y, z) in CARRY.items():
        pose[bone] = (x - (0.25 * arm * swing if bone == "UpperArm.R" else 0), y, z)
    return pose


WALK = dict(seconds=0.8, speed=1.5, stance=0.55, hip_top=0.925, sink=0.0, lift=0.1, toe=25,
            arm=18, elbow=14, lean=3, twist=5)
RUN = dict(seconds=0.6, speed=4.5, stance=0.3, hip_top=0.88, sink=0.05, lift=0.32, toe=30,
           arm=42, elbow=78, lean=12, twist=8)
CROUCH_WALK = dict(seconds=0.9, speed=0.75, stance=0.65, hip_top=0.56, sink=0.0, lift=0.08,
                   toe=10, arm=0, elbow=0, lean=24, twist=3)


def walk(t):
    return gait(t, **WALK)


def run(t):
    return gait(t, **RUN)


def crouch_idle(t):
    b = math.sin(2 * math.pi * t)
    return add(CROUCH, {"Chest": (1.5 * b, 0, 0), "loc": (0, 0, 0.005 * b)})


def crouch_walk(t):
    pose = gait(t, **CROUCH_WALK)
    for k, v in LOW_READY.items():
        pose[k] = v
    pose["Chest"] = (6, 0, pose["Chest"][2])
    pose["Head"] = (-22, 0, pose["Head"][2])
    return pose


SLIDE_POSE = add({
    "loc": (0, 0.1, -0.6), "Hips": (-32, 0, 0), "Spine": (12, 0, 0), "Chest": (4, 0, 0),
    "Head": (14, 0, 0),
    "UpperLeg.L": (-50, -4, 0), "LowerLeg.L": (8, 0, 0), "Foot.L": (-10, 0, 0),
    "UpperLeg.R": (2, 8, 0), "LowerLeg.R": (115, 0, 0), "Foot.R": (-20, 0, 0),
    "UpperArm.L": (-25, -45, 0), "LowerArm.L": (-20, 0, 0),
}, {"UpperArm.R": (-45, 8, 15), "LowerArm.R": (-60, 0, 0)})


def slide(t):
    return keyed([(0.0, IDLE), (0.2, SLIDE_POSE), (1.0, add(SLIDE_POSE, {"Head": (-4, 0, 0)}))], t)


JUMP_PREP = add(crouch(35, 30, 35, 30), {"Spine": (-10, 0, 0), "Head": (-6, 0, 0),
                                         "UpperArm.L": (30, -8, 0), "UpperArm.R": (30, 8, 0)})
JUMP_PUSH = {"Spine": (-4, 0, 0), "Foot.L": (35, 0, 0), "Foot.R": (35, 0, 0),
             "UpperArm.L": (-60, -10, 0), "UpperArm.R": (-60, 10, 0),
             "LowerArm.L": (-30, 0, 0), "LowerArm.R": (-30, 0, 0)}
JUMP_TUCK = {"UpperLeg.L": (-45, -5, 0), "LowerLeg.L": (70, 0, 0), "Foot.L": (10, 0, 0),
             "UpperLeg.R": (-25, 5, 0), "LowerLeg.R": (55, 0, 0), "Foot.R": (10, 0, 0),
             "UpperArm.L": (-35, -25, 0), "UpperArm.R": (-35, 25, 0),
             "LowerArm.L": (-40, 0, 0), "LowerArm.R": (-40, 0, 0)}
FALL_POSE = {"Spine": (-4, 0, 0), "Head": (-8, 0, 0),
             "UpperLeg.L": (-22, -6, 0), "LowerLeg.L": (34, 0, 0), "Foot.L": (15, 0, 0),
             "UpperLeg.R": (-6, 6, 0), "LowerLeg.R": (18, 0, 0), "Foot.R": (15, 0, 0),
             "UpperArm.L": (-20, -62, 0), "UpperArm.R": (-20, 62, 0),
             "LowerArm.L": (-30, 0, 0), "LowerArm.R": (-30, 0, 0)}


def jump(t):
    return keyed([(0.0, IDLE), (0.3, JUMP_PREP), (0.55, JUMP_PUSH), (1.0, JUMP_TUCK)], t)


def fall(t):
    flail = math.sin(2 * math.pi * 2 * t) * 6
    return add(keyed([(0.0, JUMP_TUCK), (0.5, FALL_POSE), (1.0, FALL_POSE)], t),
               {"UpperArm.L": (flail, 0, 0), "UpperArm.R": (-flail, 0, 0)})


def land(t):
    impact = add(crouch(55, 40, 50, 40), {"UpperArm.L": (-30, -20, 0), "UpperArm.R": (-30, 20, 0)})
    return keyed([(0.0, FALL_POSE), (0.2, impact), (0.45, impact), (1.0, IDLE)], t)


def aim(t):
    b = math.sin(2 * math.pi * t)
    return add(AIM, {"Chest": (0.8 * b, 0, 0), "loc": (0, 0, 0.003 * b)})


def fire(t):
    kick = {"Chest": (-7, 0, 2), "Spine": (-2, 0, 0), "Head": (-3, 0, 0),
            "UpperArm.R": (8, 0, 0), "LowerArm.R": (-6, 0, 0), "UpperArm.L": (7, 0, 0)}
    return add(AIM, keyed([(0.0, {}), (0.2, kick), (1.0, {})], t))


def reload_(t):
    lowered = add(AIM, {"UpperArm.R": (22, 0, -6), "LowerArm.R": (-8, 0, 0), "Head": (16, 0, 8),
                        "UpperArm.L": (45, 0, 10), "LowerArm.L": (-30, 0, 0)})
    at_mag = add(lowered, {"UpperArm.L": (15, 0, 0), "LowerArm.L": (-60, 0, 0)})
    pulled = add(lowered, {"UpperArm.L": (40, 10, 0), "LowerArm.L": (-25, 0, 0)})
    return keyed([(0.0, AIM), (0.15, lowered), (0.3, at_mag), (0.42, pulled), (0.55, pulled),
                  (0.7, at_mag), (0.78, add(at_mag, {"LowerArm.L": (-8, 0, 0)})),
                  (0.88, lowered), (1.0, AIM)], t)


def hit(t):
    flinch = {"Spine": (-10, 0, -6), "Chest": (-14, 0, -8), "Head": (-20, 0, 10),
              "UpperArm.L": (-10, -30, 0), "UpperArm.R": (-10, 30, 0),
              "LowerArm.L": (-35, 0, 0), "LowerArm.R": (-35, 0, 0),
              "UpperLeg.R": (10, 0, 0), "LowerLeg.R": (15, 0, 0)}
    return keyed([(0.0, IDLE), (0.22, add(IDLE, flinch)), (1.0, IDLE)], t)


def die(t):
    buckle = {"loc": (0, 0.02, -0.16), "Head": (-25, 0, 0), "Chest": (-10, 0, 0),
              "UpperLeg.L": (-25, -5, 0), "LowerLeg.L": (45, 0, 0),
              "UpperLeg.R": (-15, 5, 0), "LowerLeg.R": (40, 0, 0),
              "UpperArm.L": (-30, -20, 0), "UpperArm.R": (-30, 20, 0),
              "LowerArm.L": (-40, 0, 0), "LowerArm.R": (-40, 0, 0)}
    down = {"loc": (0, 0.3, -0.8), "Hips": (-84, 0, 6), "Head": (8, 0, 25), "Chest": (4, 0, 0),
            "UpperLeg.L": (-6, -10, 0), "LowerLeg.L": (18, 0, 0), "Foot.L": (30, 0, 0),
            "UpperLeg.R": (4, 8, 0), "LowerLeg.R": (10, 0, 0), "Foot.R": (20, 0, 0),
            "UpperArm.L": (15, -70, 0), "UpperArm.R": (5, 80, 0),
            "LowerArm.L": (-20, 0, 0), "LowerArm.R": (-45, 0, 0)}
    settle = add(down, {"loc": (0, 0, 0.03), "Head": (-6, 0, 0)})
    return keyed([(0.0, IDLE), (0.25, buckle), (0.7, down), (0.82, settle), (1.0, down)], t)


def seated():
    """Sitting in a car seat: hips 0.31 m above the feet's level (the car's floor), knees up,
    feet 0.7 m ahead, leaning back a little, hands forward on a wheel."""
    hip = 0.31
    thigh, knee = leg_ik(0.7, hip - ANKLE)
    pose = {"loc": (0, 0.05, hip - HIP_JOINT), "Spine": (-12, 0, 0), "Chest": (0, 0, 0),
            "Head": (8, 0, 0),
            "UpperArm.L": (-52, 0, -14), "LowerArm.L": (-34, 0, 0),
            "UpperArm.R": (-52, 0, 14), "LowerArm.R": (-34, 0, 0)}
    for side, sign in (("L", 1), ("R", -1)):
        pose["UpperLeg." + side] = (-thigh, -6 * sign, 0)
        pose["LowerLeg." + side] = (knee, 0, 0)
        pose["Foot." + side] = (thigh - knee, 0, 0)
    return pose


def driving(t):
    b = math.sin(2 * math.pi * t)
    return add(seated(), {"Chest": (0, 0, 3 * b), "Head": (0, 0, 4 * b),
                          "UpperArm.L": (4 * b, 0, 0), "UpperArm.R": (-4 * b, 0, 0)})


def varuzur_x(t):
    wind = {"loc": (0, 0, -0.04), "Spine": (-14, 0, 0), "Chest": (-8, 0, 0), "Head": (-12, 0, 0),
            "UpperArm.L": (-165, -10, 0), "UpperArm.R": (-165, 10, 0),
            "LowerArm.L": (-25, 0, 0), "LowerArm.R": (-25, 0, 0),
            "UpperLeg.L": (-4, -8, 0), "UpperLeg.R": (4, 8, 0)}
    slam = add(crouch(75, 45, 55, 60), {"Spine": (40, 0, 0), "Chest": (12, 0, 0),
                                        "Head": (-30, 0, 0),
                                        "UpperArm.L": (-45, -8, -10), "UpperArm.R": (-45, 8, 10),
                                        "LowerArm.L": (-10, 0, 0), "LowerArm.R": (-10, 0, 0)})
    return keyed([(0.0, IDLE), (0.3, wind), (0.45, slam), (0.7, slam), (1.0, IDLE)], t)


def maria_dash(t):
    coil = add(crouch(40, 30, 30, 30), {"Spine": (20, 0, 0), "UpperArm.L": (25, -10, 0),
                                        "UpperArm.R": (25, 10, 0)})
    dash = {"loc": (0, 0, -0.12), "Spine": (32, 0, 0), "Chest": (8, 0, 0), "Head": (-30, 0, 0),
            "UpperLeg.L": (-65, -4, 0), "LowerLeg.L": (85, 0, 0), "Foot.L": (-10, 0, 0),
            "UpperLeg.R": (30, 4, 0), "LowerLeg.R": (35, 0, 0), "Foot.R": (25, 0, 0),
            "UpperArm.L": (55, -12, 0), "LowerArm.L": (-20, 0, 0),
            "UpperArm.R": (60, 12, 0), "LowerArm.R": (-20, 0, 0)}
    trail = add(dash, {"Spine": (-6, 0, 0), "UpperArm.L": (8, -6, 0), "UpperArm.R": (8, 6, 0)})
    return keyed([(0.0, IDLE), (0.15, coil), (0.3, dash), (0.7, trail), (1.0, IDLE)], t)


def zain_shield(t):
    brace = {"loc": (0, 0, -0.07), "Spine": (8, 0, 0), "Chest": (4, 0, 0), "Head": (12, 0, 0),
             "UpperLeg.L": (-18, -12, 0), "LowerLeg.L": (26, 0, 0), "Foot.L": (-8, 0, 0),
             "UpperLeg.R": (8, 12, 0), "LowerLeg.R": (20, 0, 0), "Foot.R": (-8, 0, 0),
             "UpperArm.L": (-75, 0, -45), "LowerArm.L": (-80, 0, 0), "Hand.L": (0, 0, 0),
             "UpperArm.R": (-35, 10, 20), "LowerArm.R": (-75, 0, 0)}
    shake = 1.5 * math.sin(2 * math.pi * 9 * t)
    held = add(brace, {"Chest": (shake, 0, 0), "UpperArm.L": (shake, 0, 0)})
    return keyed([(0.0, IDLE), (0.12, brace), (0.2, held), (0.85, held), (1.0, IDLE)], t)


def damien_strike(t):
    windup = {"Spine": (4, 0, 18), "Chest": (2, 0, 24), "Head": (0, 0, -30),
              "UpperArm.R": (35, 30, 0), "LowerArm.R": (-95, 0, 0),
              "UpperArm.L": (-50, 0, -20), "LowerArm.L": (-60, 0, 0),
              "UpperLeg.L": (-20, -6, 0), "LowerLeg.L": (25, 0, 0),
              "UpperLeg.R": (14, 6, 0), "LowerLeg.R": (12, 0, 0), "loc": (0, 0.04, -0.05)}
    strike = {"loc": (0, -0.08, -0.12), "Spine": (18, 0, -20), "Chest": (6, 0, -26),
              "Head": (-14, 0, 40),
              "UpperArm.R": (-92, 0, 28), "LowerArm.R": (-6, 0, 0),
              "UpperArm.L": (25, -10, 0), "LowerArm.L": (-70, 0, 0),
              "UpperLeg.L": (-45, -6, 0), "LowerLeg.L": (50, 0, 0), "Foot.L": (-5, 0, 0),
              "UpperLeg.R": (28, 6, 0), "LowerLeg.R": (22, 0, 0), "Foot.R": (20, 0, 0)}
    return keyed([(0.0, IDLE), (0.3, windup), (0.45, strike), (0.72, strike), (1.0, IDLE)], t)


COMMON = [
    ("Idle", 2.0, True, idle),
    ("Walk", WALK["seconds"], True, walk),
    ("Run", RUN["seconds"], True, run),
    ("CrouchIdle", 2.0, True, crouch_idle),
    ("CrouchWalk", CROUCH_WALK["seconds"], True, crouch_walk),
    ("Slide", 0.6, False, slide),
    ("Jump", 0.5, False, jump),
    ("Fall", 0.6, False, fall),
    ("Land", 0.45, False, land),
    ("Aim", 2.0, True, aim),
    ("Fire", 0.2, False, fire),
    ("Reload", 2.0, False, reload_),
    ("Hit", 0.4, False, hit),
    ("Die", 1.4, False, die),
    ("Driving", 2.0, True, driving),
    ("VaruzurX", 1.5, False, varuzur_x),
]

# Each character's ability clip, as long as its ability state in the character's template.
ABILITY = {
    "Maria": ("MariaDash", 1.2, False, maria_dash),
    "Zain": ("ZainShield", 2.0, False, zain_shield),
    "Varuzur": None,  # its ability is VaruzurX, already among the common clips
    "Damien": ("DamienStrike", 1.0, False, damien_strike),
}


# Baking -----------------------------------------------------------------------------------------

def _local(armature):
    """Per bone, the rest orientation in armature space (to turn body-axis rotations into the
    bone's own)."""
    return {b.name: b.matrix_local.to_3x3() for b in armature.data.bones}


def _quat(rest, euler_deg):
    r = Euler([math.radians(a) for a in euler_deg], "XYZ").to_matrix()
    return (rest.inverted() @ r @ rest).to_quaternion()


def bake(armature, clips):
    rest = _local(armature)
    armature.animation_data_create()
    for name, seconds, loop, fn in clips:
        frames = max(1, round(seconds * FPS))
        action = bpy.data.actions.new(name)
        action.id_root = "OBJECT"
        action.use_fake_user = True
        curves = {}
        for bone in BONE_NAMES:
            path = 'pose.bones["%s"].rotation_quaternion' % bone
            curves[bone] = [action.fcurves.new(path, index=i, action_group=bone) for i in range(4)]
        loc_curves = [action.fcurves.new('pose.bones["Hips"].location', index=i,
                                         action_group="Hips") for i in range(3)]
        samples = {bone: [] for bone in BONE_NAMES}
        locs = []
        for f in range(frames + 1):
            t = (f % frames) / frames if loop else f / frames
            pose = fn(t)
            for bone in BONE_NAMES:
                q = _quat(rest[bone], pose.get(bone, (0, 0, 0)))
                if samples[bone]:
                    q.make_compatible(samples[bone][-1])
                samples[bone].append(q)
            loc = Vector(pose.get("loc", (0, 0, 0)))
            locs.append(rest["Hips"].inverted() @ loc)
        for bone in BONE_NAMES:
            for i, fc in enumerate(curves[bone]):
                _fill(fc, [q[i] for q in samples[bone]])
        for i, fc in enumerate(loc_curves):
            _fill(fc, [v[i] for v in locs])
        track = armature.animation_data.nla_tracks.new()
        track.name = name
        strip = track.strips.new(name, 0, action)
        strip.action_frame_start = 0
        strip.action_frame_end = frames
        track.mute = True
    armature.animation_data.action = None


def _fill(fc, values):
    fc.keyframe_points.add(len(values))
    co = []
    for f, v in enumerate(values):
        co += [float(f), round(float(v), 6)]
    fc.keyframe_points.foreach_set("co", co)
    for kp in fc.keyframe_points:
        kp.interpolation = "LINEAR"
    fc.update()


def pose_at(armature, fn, t):
    """Puts the armature into a clip's pose at normalised time t (for previews)."""
    rest = _local(armature)
    pose = fn(t)
    for bone in BONE_NAMES:
        armature.pose.bones[bone].rotation_quaternion = _quat(rest[bone], pose.get(bone, (0, 0, 0)))
    offset = Vector(pose.get("loc", (0, 0, 0)))
    armature.pose.bones["Hips"].location = rest["Hips"].inverted() @ offset
