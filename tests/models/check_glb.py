#!/usr/bin/env python3
"""Checks the committed models of scenes/models/ against what the runtime and the scenes expect
XX
that end where they start, the weapons of the first-person rig with their muzzles, the car's
wheels and driver's seat, the world's pieces, the materials' form and the files' sizes.

    check_glb.py REPO            check every model file
    check_glb.py --self-test REPO  break copies of the real files in known ways and make sure
                                   each break is reported
Only the standard library."""
import copy
import json
import math
import os
import re
import struct
import sys

MAX_FILE = 1536 * 1024
MAX_SET = 6 * 1024 * 1024

BONES = ["Hips", "Spine", "Chest", "Neck", "Head",
         "Shoulder.L", "UpperArm.L", "LowerArm.L", "Hand.L",
         "Shoulder.R", "UpperArm.R", "LowerArm.R", "Hand.R",
         "UpperLeg.L", "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R"]
PARENT = {"Spine": "Hips", "Chest": "Spine", "Neck": "Chest", "Head": "Neck",
          "Shoulder.L": "Chest", "UpperArm.L": "Shoulder.L", "LowerArm.L": "UpperArm.L",
          "Hand.L": "LowerArm.L", "Shoulder.R": "Chest", "UpperArm.R": "Shoulder.R",
          "LowerArm.R": "UpperArm.R", "Hand.R": "LowerArm.R", "UpperLeg.L": "Hips",
          "LowerLeg.L": "UpperLeg.L", "Foot.L": "LowerLeg.L", "UpperLeg.R": "Hips",
          "LowerLeg.R": "UpperLeg.R", "Foot.R": "LowerLeg.R"}
CLIPS = ["Idle", "Walk", "Run", "CrouchIdle", "CrouchWalk", "Slide", "Jump", "Fall", "Land",
         "Aim", "Fire", "Reload", "Hit", "Die", "Driving", "VaruzurX"]
LOOPS = {"Idle", "Walk", "Run", "CrouchIdle", "CrouchWalk", "Driving", "Aim"}
# character file -> its template (None: the AI soldier, which has no ability)
CHARACTERS = {"maria": "Maria", "zain": "Zain", "varuzur": "Varuzur", "damien": "Damien",
              "soldier": None}
WORLD = ["Ground", "Tree", "TreePine", "Rock", "Crate", "Barrel", "Fence", "BuildingSmall",
         "BuildingLarge"]
CAR = ["Body", "Cabin", "Windows", "WheelFL", "WheelFR", "WheelRL", "WheelRR"]
# The rig's held things that are not guns (guns are its objects with a ShooterWeapon)
HELD = ["Frag", "Smoke", "injection"]
REQUIRED = [c + ".glb" for c in CHARACTERS] + ["weapons.glb", "car.glb", "world.glb"]


class Glb:
    def __init__(self, path, data):
        self.path = path
        if len(data) < 20 or data[:4] != b"glTF":
            raise ValueError("%s: not a binary glTF file" % path)
        version, length = struct.unpack_from("<II", data, 4)
        if version != 2 or length != len(data):
            raise ValueError("%s: glTF version %d, length %d of %d bytes"
                             % (path, version, length, len(data)))
        jlen, jtype = struct.unpack_from("<II", data, 12)
        if jtype != 0x4E4F534A:
            raise ValueError("%s: the first chunk is not JSON" % path)
        self.json = json.loads(data[20:20 + jlen].decode("utf-8"))
        self.bin = b""
        off = 20 + jlen
        if off + 8 <= len(data):
            blen, btype = struct.unpack_from("<II", data, off)
            if btype == 0x004E4942:
                self.bin = data[off + 8:off + 8 + blen]

    def nodes(self):
        return self.json.get("nodes", [])

    def node(self, name):
        for n in self.nodes():
            if n.get("name") == name:
                return n
        return None

    def index(self, name):
        for i, n in enumerate(self.nodes()):
            if n.get("name") == name:
                return i
        return None

    def read(self, accessor_index):
        """An accessor's elements as tuples (floats and integers; normalised integers as-is)."""
        acc = self.json["accessors"][accessor_index]
        fmt = {5126: "f", 5121: "B", 5123: "H", 5125: "I", 5120: "b", 5122: "h"}
        size = {5126: 4, 5121: 1, 5123: 2, 5125: 4, 5120: 1, 5122: 2}
        n = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[acc["type"]]
        ct = acc["componentType"]
        view = self.json["bufferViews"][acc["bufferView"]]
        stride = view.get("byteStride", n * size[ct])
        base = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        return [struct.unpack_from("<%d%s" % (n, fmt[ct]), self.bin, base + i * stride)
                for i in range(acc["count"])]


def load(path):
    with open(path, "rb") as f:
        return Glb(path, f.read())


def template(repo, name):
    """A scene template, its // comment lines left out."""
    with open(os.path.join(repo, "scenes", "templates", name + ".json")) as f:
        text = "".join(line for line in f if not line.lstrip().startswith("//"))
    return json.loads(text)


def ability_clip(repo, name):
    for c in template(repo, name).get("components", []):
        if c.get("type") == "GenericAnimationAction":
            return c["animationClip"]
    raise ValueError("template %s has no GenericAnimationAction" % name)


def rig_weapons(repo):
    """The first-person rig's guns (objects with a ShooterWeapon) and the other held things,
    which must be objects of the rig too."""
    guns, names = [], set()

    def walk(obj):
        names.add(obj.get("name"))
        if any(c.get("type") == "ShooterWeapon" for c in obj.get("components", [])):
            guns.append(obj["name"])
        for child in obj.get("children", []):
            walk(child)
    walk(template(repo, "FPSRig"))
    missing = [h for h in HELD if h not in names]
    if missing:
        raise ValueError("the first-person rig has no objects %s" % missing)
    return guns, HELD


# Checks: each returns a list of faults --------------------------------------------------------

def check_common(g):
    faults = []
    used = g.json.get("extensionsUsed", [])
    if used:
        faults.append("uses extensions %s" % used)
    for m in g.json.get("materials", []):
        if "pbrMetallicRoughness" not in m:
            faults.append("material %s is not metallic-roughness" % m.get("name"))
        if m.get("alphaMode", "OPAQUE") not in ("OPAQUE", "BLEND", "MASK"):
            faults.append("material %s has alpha mode %s" % (m.get("name"), m.get("alphaMode")))
    for img in g.json.get("images", []):
        if "uri" in img:
            faults.append("image %s is not embedded" % img.get("name"))
    return faults


def mesh_bounds(g, mesh_index):
    lo, hi = [math.inf] * 3, [-math.inf] * 3
    for p in g.json["meshes"][mesh_index]["primitives"]:
        acc = g.json["accessors"][p["attributes"]["POSITION"]]
        lo = [min(a, b) for a, b in zip(lo, acc["min"])]
        hi = [max(a, b) for a, b in zip(hi, acc["max"])]
    return lo, hi


def quat_close(a, b, tol=2e-3):
    return min(sum((x - y) ** 2 for x, y in zip(a, b)),
               sum((x + y) ** 2 for x, y in zip(a, b))) < tol * tol


# The speed at which a cycle's planted foot slides back, which is the speed the body must move
# at for the feet to stay still on the ground
STRIDE = {"Walk": 1.5, "Run": 4.5, "CrouchWalk": 0.75}


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def qrot(q, v):
    x, y, z, w = q
    p = qmul(qmul(q, (v[0], v[1], v[2], 0.0)), (-x, -y, -z, w))
    return p[:3]


def sample(times, values, t):
    if t <= times[0]:
        return values[0]
    for i in range(1, len(times)):
        if t <= times[i] + 1e-6:
            f = (t - times[i - 1]) / max(times[i] - times[i - 1], 1e-9)
            a, b = values[i - 1], values[i]
            if len(a) == 4 and sum(x * y for x, y in zip(a, b)) < 0:
                b = tuple(-x for x in b)
            v = tuple(x + (y - x) * f for x, y in zip(a, b))
            if len(v) == 4:
                n = math.sqrt(sum(x * x for x in v))
                v = tuple(x / n for x in v)
            return v
    return values[-1]


def ankle_path(g, anim, side):
    """The world position of Foot.<side>'s joint (the ankle) at each key time of a clip, by
    walking the bone chain from the armature down with the clip's channels."""
    chain = ["Armature", "Hips", "UpperLeg." + side, "LowerLeg." + side, "Foot." + side]
    idx = [g.index(n) for n in chain]
    channels = {}
    times = set()
    for ch in anim["channels"]:
        s = anim["samplers"][ch["sampler"]]
        ts = [t[0] for t in g.read(s["input"])]
        channels[(ch["target"]["node"], ch["target"]["path"])] = (ts, g.read(s["output"]))
        times.update(ts)
    path = []
    for t in sorted(times):
        pos, rot = (0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0)
        for i in idx:
            n = g.nodes()[i]
            tl = n.get("translation", [0, 0, 0])
            rl = n.get("rotation", [0, 0, 0, 1])
            if (i, "translation") in channels:
                tl = sample(*channels[(i, "translation")], t)
            if (i, "rotation") in channels:
                rl = sample(*channels[(i, "rotation")], t)
            off = qrot(rot, tl)
            pos = tuple(a + b for a, b in zip(pos, off))
            rot = qmul(rot, tuple(rl))
        path.append((t, pos))
    return path


def planted_speed(g, anim):
    """Mean backward speed of whichever ankle is on the ground (within 5 mm of the lowest it
    gets), over all the clip's frame steps where it stays there."""
    speeds = []
    for side in ("L", "R"):
        path = ankle_path(g, anim, side)
        low = min(p[1] for _, p in path)
        for (t0, a), (t1, b) in zip(path, path[1:]):
            if a[1] < low + 0.005 and b[1] < low + 0.005 and t1 > t0:
                speeds.append(-(b[2] - a[2]) / (t1 - t0))
    return sum(speeds) / len(speeds) if speeds else 0.0


def check_character(g, clips):
    faults = []
    arm = g.node("Armature")
    if arm is None:
        faults.append('no node "Armature"')
    skins = g.json.get("skins", [])
    if len(skins) != 1:
        return faults + ["%d skins, not one" % len(skins)]
    joint_names = [g.nodes()[j].get("name") for j in skins[0]["joints"]]
    if sorted(joint_names) != sorted(BONES):
        faults.append("bones %s, not %s" % (sorted(joint_names), sorted(BONES)))
    for child, parent in PARENT.items():
        pi, ci = g.index(parent), g.index(child)
        if pi is None or ci is None or ci not in g.nodes()[pi].get("children", []):
            faults.append("bone %s is not a child of %s" % (child, parent))
    if arm is not None and g.index("Hips") not in arm.get("children", []):
        faults.append("Hips is not the root bone under Armature")
    hand, grip = g.index("Hand.R"), g.index("Grip.R")
    if grip is None or hand is None or grip not in g.nodes()[hand].get("children", []):
        faults.append("no Grip.R under Hand.R for a held gun")
    body = g.node("Body")
    if body is None or "mesh" not in body or body.get("skin") != 0:
        faults.append('no skinned mesh node "Body"')
    else:
        lo, hi = mesh_bounds(g, body["mesh"])
        if not (1.65 <= hi[1] <= 1.95 and abs(lo[1]) <= 0.03):
            faults.append("body spans %.2f to %.2f m up, not feet at 0 and about 1.8 m tall"
                          % (lo[1], hi[1]))
        for p in g.json["meshes"][body["mesh"]]["primitives"]:
            attrs = p["attributes"]
            if "JOINTS_1" in attrs or "WEIGHTS_1" in attrs:
                faults.append("more than 4 joints per vertex")
            if "JOINTS_0" not in attrs or "WEIGHTS_0" not in attrs:
                faults.append("a primitive of Body is not skinned")
                continue
            joints, weights = g.read(attrs["JOINTS_0"]), g.read(attrs["WEIGHTS_0"])
            for j, w in zip(joints, weights):
                if abs(sum(w) - 1.0) > 1e-3 or any(
                        x > 0 and k >= len(joint_names) for k, x in zip(j, w)):
                    faults.append("a vertex of Body has weights %s on joints %s" % (w, j))
                    break
    names = {a.get("name"): a for a in g.json.get("animations", [])}
    if sorted(names) != sorted(clips):
        missing = sorted(set(clips) - set(names))
        extra = sorted(set(names) - set(clips))
        faults.append("clips missing %s, unexpected %s" % (missing, extra))
    hips = g.index("Hips")
    for name, anim in names.items():
        for ch in anim["channels"]:
            tgt = g.nodes()[ch["target"]["node"]].get("name")
            if tgt not in BONES:
                faults.append("clip %s animates %s, not a bone" % (name, tgt))
        for s in anim["samplers"]:
            times = [t[0] for t in g.read(s["input"])]
            off = [t for t in times if abs(t * 30 - round(t * 30)) > 1e-3]
            if off:
                faults.append("clip %s has keys off the 30 fps grid (%s)" % (name, off[0]))
                break
        if name in LOOPS:
            for ch in anim["channels"]:
                out = g.read(anim["samplers"][ch["sampler"]]["output"])
                a, b = out[0], out[-1]
                same = quat_close(a, b) if ch["target"]["path"] == "rotation" else all(
                    abs(x - y) < 1e-3 for x, y in zip(a, b))
                if not same:
                    faults.append("loop %s ends away from its start on %s %s" % (
                        name, g.nodes()[ch["target"]["node"]].get("name"), ch["target"]["path"]))
                    break
        if name in STRIDE:
            v = planted_speed(g, anim)
            if abs(v - STRIDE[name]) > 0.1 * STRIDE[name]:
                faults.append("clip %s: the planted foot slides back at %.2f m/s, not %.1f"
                              % (name, v, STRIDE[name]))
        if name in ("Walk", "Run", "CrouchWalk"):
            for ch in anim["channels"]:
                if ch["target"]["node"] == hips and ch["target"]["path"] == "translation":
                    out = g.read(anim["samplers"][ch["sampler"]]["output"])
                    if max(abs(v[0] - out[0][0]) + abs(v[2] - out[0][2]) for v in out) > 1e-3:
                        faults.append("clip %s moves the hips across the ground" % name)
    return faults


def check_weapons(g, guns, others):
    faults = []
    roots = g.json["scenes"][g.json.get("scene", 0)]["nodes"]
    root_names = [g.nodes()[i].get("name") for i in roots]
    for name in guns + others:
        if name not in root_names:
            faults.append("no top-level weapon node %s" % name)
            continue
        n = g.node(name)
        if "mesh" not in n:
            faults.append("weapon %s has no mesh" % name)
            continue
        if any(k in n for k in ("rotation", "scale", "matrix")):
            faults.append("weapon %s is rotated or scaled: its grip frame is its node" % name)
        lo, hi = mesh_bounds(g, n["mesh"])
        muzzles = [g.nodes()[c] for c in n.get("children", [])
                   if g.nodes()[c].get("name") == "Muzzle"]
        if name in guns:
            if len(muzzles) != 1 or "mesh" in muzzles[0]:
                faults.append("gun %s has no Muzzle empty" % name)
                continue
            t = muzzles[0].get("translation", [0, 0, 0])
            if not (t[2] > 0.1 and abs(t[2] - hi[2]) < 0.03 and abs(t[0]) < 0.02):
                faults.append("gun %s: Muzzle at %s is not at the barrel's end (front %.3f)"
                              % (name, t, hi[2]))
            if -lo[2] > hi[2]:
                faults.append("gun %s points backwards (mesh %.2f to %.2f along Z)"
                              % (name, lo[2], hi[2]))
        size = max(h - l for h, l in zip(hi, lo))
        if not 0.05 <= size <= 1.4:
            faults.append("weapon %s is %.2f m across" % (name, size))
    return faults


def check_car(g):
    faults = []
    for name in CAR:
        n = g.node(name)
        if n is None or "mesh" not in n:
            faults.append("no car mesh node %s" % name)
    if faults:
        return faults
    windows = g.json["meshes"][g.node("Windows")["mesh"]]
    for p in windows["primitives"]:
        m = g.json["materials"][p["material"]]
        pbr = m["pbrMetallicRoughness"]
        dark = max(pbr.get("baseColorFactor", [1, 1, 1, 1])[:3]) < 0.2
        if not (m.get("alphaMode") == "BLEND" or (dark and pbr.get("roughnessFactor", 1) < 0.3)):
            faults.append("windows are neither see-through nor dark glass")
    for name in CAR[3:]:
        n = g.node(name)
        lo, hi = mesh_bounds(g, n["mesh"])
        r = (hi[1] - lo[1]) / 2
        if not 0.3 <= r <= 0.4 or abs(hi[2] - lo[2] - 2 * r) > 0.02 or hi[0] - lo[0] > 0.4:
            faults.append("wheel %s is not a wheel of radius 0.35 m rolling about X" % name)
        if abs(hi[1] + lo[1]) > 0.01 or abs(hi[2] + lo[2]) > 0.01 or not lo[0] < 0 < hi[0]:
            faults.append("wheel %s has its origin off its hub" % name)
        t = n.get("translation", [0, 0, 0])
        if (t[2] > 0) != (name[5] == "F") or (t[0] > 0) != (name[6] == "L"):
            faults.append("wheel %s stands at %s" % (name, t))
    seat = g.node("Seat")
    if seat is None or "mesh" in seat or not 0 < seat.get("translation", [0, 0, 0])[0] < 0.9:
        faults.append("no Seat empty on the car's left for the driver")
    lo, hi = mesh_bounds(g, g.node("Body")["mesh"])
    if not (3.9 <= hi[2] - lo[2] <= 4.5 and 1.6 <= hi[0] - lo[0] <= 2.0):
        faults.append("body is %.2f m long and %.2f m wide" % (hi[2] - lo[2], hi[0] - lo[0]))
    return faults


def check_world(g):
    faults = []
    for name in WORLD:
        n = g.node(name)
        if n is None or "mesh" not in n:
            faults.append("no world mesh node %s" % name)
    ground = g.node("Ground")
    if ground is not None and "mesh" in ground:
        prims = g.json["meshes"][ground["mesh"]]["primitives"]
        textured = any("baseColorTexture" in g.json["materials"][p["material"]]
                       .get("pbrMetallicRoughness", {}) for p in prims if "material" in p)
        coloured = any("COLOR_0" in p["attributes"] for p in prims)
        if not (textured or coloured):
            faults.append("Ground has neither a texture nor vertex colours")
    return faults


def check_repo(repo):
    models = os.path.join(repo, "scenes", "models")
    faults = []
    total = 0
    files = sorted(f for f in os.listdir(models) if f.endswith(".glb"))
    for f in files:
        size = os.path.getsize(os.path.join(models, f))
        total += size
        if size > MAX_FILE:
            faults.append("%s: %d bytes, more than %d" % (f, size, MAX_FILE))
    if total > MAX_SET:
        faults.append("the models take %d bytes, more than %d" % (total, MAX_SET))
    for f in REQUIRED:
        if f not in files:
            faults.append("%s: missing" % f)
    for f in files:
        try:
            g = load(os.path.join(models, f))
        except (ValueError, OSError, KeyError) as e:
            faults.append(str(e))
            continue
        faults += ["%s: %s" % (f, x) for x in check_file_safely(repo, f, g)]
    return faults


def check_file_safely(repo, f, g):
    """check_file, with a file whose parts point outside its data (or lack what they must
    have) reported as a fault of that file rather than a crash."""
    try:
        return check_file(repo, f, g)
    except (ValueError, KeyError, IndexError, TypeError, struct.error) as e:
        return ["malformed (%s: %s)" % (type(e).__name__, e)]


def check_file(repo, f, g):
    key = f[:-4]
    faults = check_common(g)
    if key in CHARACTERS:
        tmpl = CHARACTERS[key]
        extra = ability_clip(repo, tmpl) if tmpl else None
        faults += check_character(g, CLIPS + ([extra] if extra and extra not in CLIPS else []))
    elif key == "weapons":
        faults += check_weapons(g, *rig_weapons(repo))
    elif key == "car":
        faults += check_car(g)
    elif key == "world":
        faults += check_world(g)
    return faults


# Self-test --------------------------------------------------------------------------------------

def _rename(g, old, new):
    g.node(old)["name"] = new


def _drop_clip(g, name):
    g.json["animations"] = [a for a in g.json["animations"] if a["name"] != name]


def _second_joint_set(g):
    body = g.node("Body")
    p = g.json["meshes"][body["mesh"]]["primitives"][0]
    p["attributes"]["JOINTS_1"] = p["attributes"]["JOINTS_0"]
    p["attributes"]["WEIGHTS_1"] = p["attributes"]["WEIGHTS_0"]


def _walk_drifts(g):
    """Gives Walk's hips translation a forward slide (written into a copy of the binary)."""
    hips = g.index("Hips")
    anim = next(a for a in g.json["animations"] if a["name"] == "Walk")
    ch = next(c for c in anim["channels"]
              if c["target"]["node"] == hips and c["target"]["path"] == "translation")
    acc = g.json["accessors"][anim["samplers"][ch["sampler"]]["output"]]
    view = g.json["bufferViews"][acc["bufferView"]]
    base = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
    data = bytearray(g.bin)
    struct.pack_into("<f", data, base + 12 * (acc["count"] - 1) + 8, 0.5)
    g.bin = bytes(data)


def _slow_walk(g):
    """Plays Walk at half speed by stretching its key times (written into a copy of the
    binary): its feet then slide at 0.75 m/s."""
    anim = next(a for a in g.json["animations"] if a["name"] == "Walk")
    data = bytearray(g.bin)
    for acc_index in sorted({s["input"] for s in anim["samplers"]}):
        acc = g.json["accessors"][acc_index]
        view = g.json["bufferViews"][acc["bufferView"]]
        base = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        for i in range(acc["count"]):
            t = struct.unpack_from("<f", data, base + 4 * i)[0]
            struct.pack_into("<f", data, base + 4 * i, 2 * t)
    g.bin = bytes(data)


def _heavy_weights(g):
    body = g.node("Body")
    p = g.json["meshes"][body["mesh"]]["primitives"][0]
    acc = g.json["accessors"][p["attributes"]["WEIGHTS_0"]]
    view = g.json["bufferViews"][acc["bufferView"]]
    data = bytearray(g.bin)
    struct.pack_into("<f", data, view.get("byteOffset", 0) + acc.get("byteOffset", 0), 2.0)
    g.bin = bytes(data)


def _move_muzzle(g, gun):
    n = g.node(gun)
    for c in n.get("children", []):
        if g.nodes()[c].get("name") == "Muzzle":
            g.nodes()[c]["translation"] = [0, 0, -0.1]


def _extension(g):
    g.json["extensionsUsed"] = ["KHR_materials_specular"]


SELF_TESTS = [
    # file, what breaks it, the fault it must raise
    ("maria.glb", lambda g: _rename(g, "Hand.R", "RightHand"), r"bones|Hand\.R"),
    ("zain.glb", lambda g: _drop_clip(g, "ZainShield"), r"clips missing \['ZainShield'\]"),
    ("damien.glb", lambda g: _drop_clip(g, "Die"), r"clips missing \['Die'\]"),
    ("maria.glb", _second_joint_set, r"more than 4 joints"),
    ("maria.glb", _heavy_weights, r"weights"),
    ("varuzur.glb", _walk_drifts, r"Walk (moves the hips|ends away)"),
    ("maria.glb", _slow_walk, r"Walk: the planted foot slides back at 0\.7"),
    ("soldier.glb", _extension, r"extensions"),
    ("soldier.glb", lambda g: _rename(g, "Grip.R", "Grip"), r"no Grip\.R"),
    ("weapons.glb", lambda g: _move_muzzle(g, "ak47"), r"ak47: Muzzle"),
    ("weapons.glb", lambda g: _rename(g, "Smoke", "SmokeGrenade"), r"no top-level weapon node Smoke"),
    ("car.glb", lambda g: _rename(g, "WheelRL", "Wheel"), r"no car mesh node WheelRL"),
    ("car.glb", lambda g: _rename(g, "Seat", "Driver"), r"no Seat"),
    ("world.glb", lambda g: _rename(g, "TreePine", "Pine"), r"no world mesh node TreePine"),
]


def self_test(repo):
    failures = []
    models = os.path.join(repo, "scenes", "models")
    for f, breaker, pattern in SELF_TESTS:
        if f not in REQUIRED:
            continue
        path = os.path.join(models, f)
        if not os.path.exists(path):
            failures.append("%s: missing, cannot break it" % f)
            continue
        g = load(path)
        clean = check_file(repo, f, g)
        if clean:
            failures.append("%s: faults before breaking: %s" % (f, clean[:3]))
            continue
        broken = copy.copy(g)
        broken.json = copy.deepcopy(g.json)
        breaker(broken)
        faults = check_file(repo, f, broken)
        if not any(re.search(pattern, x) for x in faults):
            failures.append("%s: breaking it (%s) was not reported; got %s"
                            % (f, pattern, faults[:3]))
    # A file whose binary chunk was cut short (its header made to agree) is a fault of that file.
    with open(os.path.join(models, "zain.glb"), "rb") as fh:
        data = fh.read()
    jlen = struct.unpack_from("<I", data, 12)[0]
    cut = data[:20 + jlen + 8 + 64]
    cut = cut[:8] + struct.pack("<I", len(cut)) + cut[12:20 + jlen] + struct.pack(
        "<I4s", 64, b"BIN\0") + cut[20 + jlen + 8:]
    faults = check_file_safely(repo, "zain.glb", Glb("zain.glb", cut))
    if not any("malformed" in x for x in faults):
        failures.append("a file with its data cut short was not reported: %s" % faults[:3])
    # A truncated file is a clear error, not a crash.
    with open(os.path.join(models, "maria.glb"), "rb") as fh:
        data = fh.read()
    try:
        Glb("cut.glb", data[:len(data) // 2])
        failures.append("a truncated file was read without complaint")
    except ValueError as e:
        if "cut.glb" not in str(e):
            failures.append("a truncated file's error does not name it: %s" % e)
    return failures


def main(argv):
    if len(argv) == 3 and argv[1] == "--self-test":
        failures = self_test(argv[2])
    elif len(argv) == 2:
        failures = check_repo(argv[1])
    else:
        sys.stderr.write(__doc__)
        return 2
    for x in failures:
        print("FAIL", x)
    print("%d fault(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
