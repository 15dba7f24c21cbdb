#!/usr/bin/env python3
"""Writes the small glTF fixtures of the model tests (standard library only):

rig.glb
  Armature > Hips (0, 1, 0) > Spine (0, 0.5, 0) > Head (0, 0.5, 0), in glTF's frame (+Y up).
  "Body": a box skinned to the three joints (bottom to Hips, middle to Spine, top to Head).
  "Box":  two triangles, one of material "Red" (opaque) and one of "Glass" (alpha-blended),
          both at glTF x > 0, so that the runtime's mirror puts them at x < 0.
  "Plain": one triangle with no skin.
  Clips: "Walk" (1 s): Spine turns 0 -> 90 -> 0 degrees about glTF +Z at 0, 0.5, 1 s, and Hips
  moves from (0, 1, 0) to (0, 1, 1); "Idle" (2 s): Spine still; "Run" (0.5 s): Hips from
  (0, 1, 0) to (0, 1, 2).
broken.glb: a glTF header whose chunks stop short.
surfaces.glb
  Three 1 m squares standing on glTF's origin, facing +Z, with u running along +X and v down:
  "Leaf"     material "Leaf": MASK with a cut-off of 0.4, double-sided, and a 4x4 texture whose
             left half (u < 0.5) has alpha 0.2 and right half alpha 1;
  "Bumpy"    material "Bumpy": a normal map (scale 0.5) leaning every normal towards +u (tangent
             space (0.6, 0, 0.8)), no tangents in the file (the reader computes them);
  "Tangents" material "Bumpy", with the tangents in the file: (1, 0, 0), handedness 1;
  "Flat"     material "Flat": plain grey, opaque.

Run it from this directory: python3 make_fixtures.py
"""
import json
import math
import struct


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, values, component, kind, count, target=None, minmax=False):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        self.data += struct.pack("<" + fmt * (len(values)), *values)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        acc = {"bufferView": len(self.views) - 1, "componentType": component, "count": count,
               "type": kind}
        if minmax:
            n = len(values) // count
            acc["min"] = [min(values[i::n]) for i in range(n)]
            acc["max"] = [max(values[i::n]) for i in range(n)]
        self.accessors.append(acc)
        return len(self.accessors) - 1


FLOAT, USHORT, UBYTE, UINT = 5126, 5123, 5121, 5125


def flat(rows):
    return [v for row in rows for v in row]


def rig():
    b = Buffer()
    # Body: a box 0.4 wide from y 1 to 2, three rings of four corners.
    rings = [1.0, 1.5, 2.0]
    pos, joints, weights, normals = [], [], [], []
    for r, y in enumerate(rings):
        for x, z in [(-0.2, -0.2), (0.2, -0.2), (0.2, 0.2), (-0.2, 0.2)]:
            pos.append((x, y, z))
            normals.append((x / 0.2 * 0.7071, 0.0, z / 0.2 * 0.7071))
            joints.append((r, 0, 0, 0))
            weights.append((1.0, 0.0, 0.0, 0.0))
    idx = []
    for r in range(2):
        for s in range(4):
            a, c = r * 4 + s, r * 4 + (s + 1) % 4
            idx += [a, c, a + 4, c, c + 4, a + 4]
    body = {
        "name": "Body",
        "primitives": [{
            "attributes": {
                "POSITION": b.add("f", flat(pos), FLOAT, "VEC3", len(pos), 34962, True),
                "NORMAL": b.add("f", flat(normals), FLOAT, "VEC3", len(pos), 34962),
                "JOINTS_0": b.add("B", flat(joints), UBYTE, "VEC4", len(pos), 34962),
                "WEIGHTS_0": b.add("f", flat(weights), FLOAT, "VEC4", len(pos), 34962),
            },
            "indices": b.add("H", idx, USHORT, "SCALAR", len(idx), 34963),
            "material": 0,
        }],
    }
    # Box: one red triangle and one see-through one, both at x > 0.
    red = [(1.0, 0.0, 0.0), (2.0, 0.0, 0.0), (1.0, 1.0, 0.0)]
    glass = [(1.0, 0.0, 1.0), (2.0, 0.0, 1.0), (1.0, 1.0, 1.0)]
    box = {"name": "Box", "primitives": []}
    for tri, material in [(red, 0), (glass, 1)]:
        box["primitives"].append({
            "attributes": {"POSITION": b.add("f", flat(tri), FLOAT, "VEC3", 3, 34962, True)},
            "indices": b.add("H", [0, 1, 2], USHORT, "SCALAR", 3, 34963),
            "material": material,
        })
    plain = {"name": "Plain", "primitives": [{
        "attributes": {"POSITION": b.add("f", flat(red), FLOAT, "VEC3", 3, 34962, True)}}]}

    # Inverse bind matrices (column-major): translations by minus each joint's rest height.
    ibm = []
    for y in [1.0, 1.5, 2.0]:
        ibm += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -y, 0, 1]
    ibm_acc = b.add("f", ibm, FLOAT, "MAT4", 3)

    def rot_z(deg):
        h = math.radians(deg) / 2
        return (0.0, 0.0, math.sin(h), math.cos(h))

    animations = []

    def clip(name, channels):
        samplers, chans = [], []
        for node, path, times, values in channels:
            kind = "VEC4" if path == "rotation" else "VEC3"
            samplers.append({
                "input": b.add("f", times, FLOAT, "SCALAR", len(times), None, True),
                "output": b.add("f", flat(values), FLOAT, kind, len(times)),
                "interpolation": "LINEAR"})
            chans.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        animations.append({"name": name, "samplers": samplers, "channels": chans})

    HIPS, SPINE = 1, 2
    clip("Walk", [(SPINE, "rotation", [0.0, 0.5, 1.0], [rot_z(0), rot_z(90), rot_z(0)]),
                  (HIPS, "translation", [0.0, 1.0], [(0, 1, 0), (0, 1, 1)])])
    clip("Idle", [(SPINE, "rotation", [0.0, 2.0], [rot_z(0), rot_z(0)])])
    clip("Run", [(HIPS, "translation", [0.0, 0.5], [(0, 1, 0), (0, 1, 2)])])

    gltf = {
        "asset": {"version": "2.0", "generator": "make_fixtures.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, 4, 5, 6]}],
        "nodes": [
            {"name": "Armature", "children": [1, 7]},
            {"name": "Hips", "translation": [0, 1, 0], "children": [2]},
            {"name": "Spine", "translation": [0, 0.5, 0], "children": [3]},
            {"name": "Head", "translation": [0, 0.5, 0]},
            {"name": "Box", "mesh": 1},
            {"name": "Plain", "mesh": 2},
            {"name": "Muzzle", "translation": [0.5, 0, 2]},
            {"name": "Body", "mesh": 0, "skin": 0},
        ],
        "meshes": [body, box, plain],
        "skins": [{"name": "Armature", "joints": [1, 2, 3], "inverseBindMatrices": ibm_acc,
                   "skeleton": 1}],
        "materials": [
            {"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]},
             "emissiveFactor": [0.25, 0, 0]},
            {"name": "Glass", "alphaMode": "BLEND",
             "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.4, 1.0, 0.5]}},
        ],
        "animations": animations,
        "accessors": b.accessors,
        "bufferViews": b.views,
        "buffers": [{"byteLength": len(b.data)}],
    }
    return gltf, bytes(b.data)


def png(width, height, rgba_rows):
    """An 8-bit RGBA PNG of rows of (r, g, b, a) tuples, top row first."""
    import zlib

    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rgba_rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def surfaces():
    b = Buffer()
    square = [(-0.5, 0.0, 0.0), (0.5, 0.0, 0.0), (0.5, 1.0, 0.0), (-0.5, 1.0, 0.0)]
    uvs = [(0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0)]  # v runs down the image
    normals = [(0.0, 0.0, 1.0)] * 4

    def mesh(name, material, tangents=None):
        attributes = {
            "POSITION": b.add("f", flat(square), FLOAT, "VEC3", 4, 34962, True),
            "NORMAL": b.add("f", flat(normals), FLOAT, "VEC3", 4, 34962),
            "TEXCOORD_0": b.add("f", flat(uvs), FLOAT, "VEC2", 4, 34962),
        }
        if tangents:
            attributes["TANGENT"] = b.add("f", flat([tangents] * 4), FLOAT, "VEC4", 4, 34962)
        return {"name": name, "primitives": [{
            "attributes": attributes,
            "indices": b.add("H", [0, 1, 2, 0, 2, 3], USHORT, "SCALAR", 6, 34963),
            "material": material}]}

    images = [
        png(4, 4, [[(255, 255, 255, 51 if x < 2 else 255) for x in range(4)]] * 4),
        png(4, 4, [[(204, 128, 230, 255)] * 4] * 4),
    ]
    views = []
    for image in images:
        while len(b.data) % 4:
            b.data.append(0)
        b.views.append({"buffer": 0, "byteOffset": len(b.data), "byteLength": len(image)})
        b.data += image
        views.append(len(b.views) - 1)
    meshes = [mesh("Leaf", 0), mesh("Bumpy", 1), mesh("Tangents", 1, (1.0, 0.0, 0.0, 1.0)),
              mesh("Flat", 2)]
    gltf = {
        "asset": {"version": "2.0", "generator": "make_fixtures.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1, 2, 3]}],
        "nodes": [{"name": m["name"], "mesh": i} for i, m in enumerate(meshes)],
        "meshes": meshes,
        "images": [{"bufferView": v, "mimeType": "image/png"} for v in views],
        "textures": [{"source": 0}, {"source": 1}],
        "materials": [
            {"name": "Leaf", "alphaMode": "MASK", "alphaCutoff": 0.4, "doubleSided": True,
             "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.8, 0.2, 1],
                                      "baseColorTexture": {"index": 0}}},
            {"name": "Bumpy", "normalTexture": {"index": 1, "scale": 0.5},
             "pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.8, 0.8, 1]}},
            {"name": "Flat", "pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.8, 0.8, 1]}},
        ],
        "accessors": b.accessors,
        "bufferViews": b.views,
        "buffers": [{"byteLength": len(b.data)}],
    }
    return gltf, bytes(b.data)


def glb(gltf, binary):
    text = json.dumps(gltf, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(text), b"JSON") +
            text + struct.pack("<I4s", len(binary), b"BIN\0") + binary)


if __name__ == "__main__":
    data = glb(*rig())
    with open("rig.glb", "wb") as f:
        f.write(data)
    with open("broken.glb", "wb") as f:
        f.write(data[:40])
    with open("surfaces.glb", "wb") as f:
        f.write(glb(*surfaces()))
