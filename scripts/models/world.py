# The match's world pieces, one mesh node each, every one standing on its origin with its front
# (a building's door) forwards (glTF +Z):
#   Ground         a 40 m square tile of grass with dirt patches (a 256x256 texture embedded in
#                  the file, seamless) and a 7 m road running through it front to back, with
#                  edge lines and a dashed centre line, 1 cm above the grass; tiles laid side by
#                  side join up, the road too
#   Tree, TreePine a broadleaf tree (6 m) and a pine (8 m)
#   Rock           a boulder about 1.6 m across
#   Crate          a 1 m wooden crate
#   Barrel         a 0.9 m oil drum
#   Fence          a 3 m section of wooden fence
#   BuildingSmall  a one-storey house, 8 x 6 m, with a pitched roof, a door and windows
#   BuildingLarge  a two-storey brick block, 16 x 12 m, with a flat roof, double doors and rows
#                  of windows
#   blender -b -P scripts/models/world.py -- scenes/models/world.glb
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artlib  # noqa: E402
import palette as P  # noqa: E402
import bpy  # noqa: E402
import numpy as np  # noqa: E402

TILE = 40.0
TEX = 256
ROAD_HALF = 3.5 / TILE  # a 7 m road, in texture units


def mat(name, srgb, **kw):
    return artlib.material(name, P.lin(srgb), **kw)


# Ground -----------------------------------------------------------------------------------------

def periodic_noise(u, v, rng, octaves):
    """Sum of waves whose frequencies are whole numbers, so the pattern repeats at the tile's
    edges."""
    out = np.zeros_like(u)
    for f, amp in octaves:
        for _ in range(3):
            fu, fv = rng.randint(-f, f), rng.randint(-f, f)
            if fu == 0 and fv == 0:
                fu = f
            out += amp * np.sin(2 * np.pi * (fu * u + fv * v) + rng.uniform(0, 2 * np.pi))
    return out


def ground_texture():
    rng = random.Random(21)
    y, x = np.mgrid[0:TEX, 0:TEX].astype(np.float64)
    u, v = (x + 0.5) / TEX, (y + 0.5) / TEX
    grass, grass_dark = np.array(P.GRASS), np.array(P.GRASS_DARK)
    dirt, road, line = np.array(P.DIRT), np.array(P.ROAD), np.array(P.ROAD_LINE)
    tone = periodic_noise(u, v, rng, [(2, 0.5), (5, 0.3), (11, 0.2)])
    # Fine grain: per-texel noise softened with its wrapped neighbours (so it tiles too)
    grain = np.random.RandomState(21).uniform(-1, 1, (TEX, TEX))
    speckle = sum(np.roll(np.roll(grain, dy, 0), dx, 1) for dy in (-1, 0, 1) for dx in (-1, 0, 1))
    speckle /= 3.0
    t = np.clip(0.5 + 0.35 * tone + 0.15 * speckle, 0, 1)[..., None]
    img = grass * (1 - t) + grass_dark * t
    # Dirt patches and a worn verge along the road
    patches = periodic_noise(u, v, rng, [(1, 0.6), (3, 0.4), (7, 0.2)])
    dist = np.abs(u - 0.5)
    verge = np.clip(1 - (dist - ROAD_HALF) / 0.05, 0, 1) * (0.6 + 0.4 * np.sin(2 * np.pi * 6 * v))
    d = np.clip((patches - 0.55) * 3, 0, 1)
    d = np.maximum(d, np.clip(verge, 0, 1) * 0.8)[..., None]
    img = img * (1 - d) + (dirt * (0.9 + 0.1 * speckle[..., None])) * d
    # Under the road (drawn over it as geometry) the texture is asphalt-coloured too, so a
    # far-away tile reads the same
    img = np.where((dist < ROAD_HALF)[..., None], road, img)
    rgba = np.concatenate([np.clip(img, 0, 1), np.ones((TEX, TEX, 1))], axis=2)
    # Rounded to bytes here so the file is the same on every run
    rgba = np.round(rgba * 255) / 255
    image = bpy.data.images.new("GroundTexture", TEX, TEX, alpha=False)
    image.pixels.foreach_set(rgba.astype(np.float32).ravel())
    image.pack()
    return image


def ground():
    mb = artlib.MeshBuilder()
    m = artlib.textured_material("Ground", ground_texture())
    n = 8
    step = TILE / n
    h = TILE / 2
    for i in range(n):
        for j in range(n):
            x0, y0 = -h + i * step, -h + j * step
            mb.add([(x0, y0, 0), (x0 + step, y0, 0), (x0 + step, y0 + step, 0),
                    (x0, y0 + step, 0)], [(0, 1, 2, 3)], m)
    # The road, as geometry a little above the ground so its lines stay sharp up close: a
    # 7 m strip along the tile with edge lines and a dashed centre line (2.5 m dashes every 5 m,
    # so tiles laid end to end join up)
    asphalt = mat("Asphalt", P.ROAD, roughness=0.9)
    paint = mat("RoadPaint", P.ROAD_LINE, roughness=0.6)
    half = ROAD_HALF * TILE
    for j in range(n):
        y0 = -h + j * step
        mb.add([(-half, y0, 0.01), (half, y0, 0.01), (half, y0 + step, 0.01),
                (-half, y0 + step, 0.01)], [(0, 1, 2, 3)], asphalt)
    for x in (-half + 0.3, half - 0.3):
        mb.add([(x - 0.075, -h, 0.015), (x + 0.075, -h, 0.015), (x + 0.075, h, 0.015),
                (x - 0.075, h, 0.015)], [(0, 1, 2, 3)], paint)
    for k in range(int(TILE / 5)):
        y0 = -h + k * 5 + 1.25
        mb.add([(-0.075, y0, 0.015), (0.075, y0, 0.015), (0.075, y0 + 2.5, 0.015),
                (-0.075, y0 + 2.5, 0.015)], [(0, 1, 2, 3)], paint)
    # Texture u across the road (X), v along it (forwards)
    mb.uvs = lambda p: ((p[0] + h) / TILE, (-p[1] + h) / TILE)
    return mb.build("Ground")


# Nature -----------------------------------------------------------------------------------------

def jitter(mb, first, rng, amount):
    for i in range(first, len(mb.verts)):
        x, y, z = mb.verts[i]
        mb.verts[i] = (round(x + rng.uniform(-amount, amount), 5),
                       round(y + rng.uniform(-amount, amount), 5),
                       round(z + rng.uniform(-amount, amount) * 0.6, 5))


def tree():
    rng = random.Random(3)
    mb = artlib.MeshBuilder()
    bark, leaf = mat("Bark", P.BARK), mat("Leaves", P.LEAF)
    mb.prism((0, 0, 0), (0, 0, 2.6), 0.22, 0.14, bark, sides=6)
    mb.prism((0, 0, 1.9), (0.7, 0.2, 2.8), 0.09, 0.06, bark, sides=5)
    for c, r in (((0, 0, 3.8), (1.7, 1.6, 1.5)), ((0.9, 0.4, 3.3), (1.1, 1.1, 1.0)),
                 ((-0.8, -0.3, 3.4), (1.1, 1.0, 1.0)), ((0.1, 0.2, 4.8), (1.1, 1.1, 1.0))):
        first = len(mb.verts)
        mb.ball(c, r, leaf, segments=7, rings=5)
        jitter(mb, first, rng, 0.18)
    return mb.build("Tree")


def tree_pine():
    mb = artlib.MeshBuilder()
    bark, pine = mat("Bark", P.BARK), mat("PineNeedles", P.PINE)
    mb.prism((0, 0, 0), (0, 0, 2.0), 0.2, 0.14, bark, sides=6)
    for z0, z1, r in ((1.4, 4.2, 2.0), (3.2, 6.0, 1.5), (5.0, 8.0, 1.0)):
        mb.prism((0, 0, z0), (0, 0, z1), r, 0.02, pine, sides=8)
    return mb.build("TreePine")


def rock():
    rng = random.Random(11)
    mb = artlib.MeshBuilder()
    first = len(mb.verts)
    mb.ball((0, 0, 0.45), (0.85, 0.7, 0.6), mat("Rock", P.ROCK, roughness=0.95), segments=7,
            rings=5)
    jitter(mb, first, rng, 0.16)
    # Sit it on the ground: nothing below zero, a flat-ish base
    mb.verts = [(x, y, max(z, 0.0)) for x, y, z in mb.verts]
    first = len(mb.verts)
    mb.ball((0.7, -0.3, 0.2), (0.35, 0.3, 0.25), mat("Rock", P.ROCK, roughness=0.95),
            segments=6, rings=4)
    jitter(mb, first, rng, 0.06)
    mb.verts = [(x, y, max(z, 0.0)) for x, y, z in mb.verts]
    return mb.build("Rock")


# Props ------------------------------------------------------------------------------------------

def crate():
    mb = artlib.MeshBuilder()
    wood, frame = mat("CrateWood", P.CRATE), mat("CrateFrame", (0.45, 0.31, 0.17))
    s = 1.0
    mb.box((0, 0, s / 2), (s - 0.04, s - 0.04, s - 0.04), wood)
    t = 0.08
    for x in (-1, 1):
        for y in (-1, 1):
            mb.box((x * (s / 2 - t / 2), y * (s / 2 - t / 2), s / 2), (t, t, s), frame)
    for z in (t / 2, s - t / 2):
        for x in (-1, 1):
            mb.box((x * (s / 2 - t / 2), 0, z), (t, s, t), frame)
            mb.box((0, x * (s / 2 - t / 2), z), (s, t, t), frame)
    # A diagonal brace on each side
    d = math.degrees(math.atan2(1, 1))
    for axis in ("x", "y"):
        for sign in (-1, 1):
            if axis == "y":
                xf = artlib.move(0, sign * (s / 2 - 0.005), s / 2) @ artlib.rot(y=d)
                mb.box((0, 0, 0), (s * 1.3, 0.03, 0.07), frame, xform=xf)
            else:
                xf = artlib.move(sign * (s / 2 - 0.005), 0, s / 2) @ artlib.rot(x=d)
                mb.box((0, 0, 0), (0.03, s * 1.3, 0.07), frame, xform=xf)
    # The braces are clipped back to the crate's faces
    mb.verts = [(max(-s / 2, min(s / 2, x)), max(-s / 2, min(s / 2, y)), max(0, min(s, z)))
                for x, y, z in mb.verts]
    return mb.build("Crate")


def barrel():
    mb = artlib.MeshBuilder()
    body, rim = mat("BarrelPaint", P.BARREL, roughness=0.6, metallic=0.3), \
        mat("BarrelRim", P.BARREL_RIM, roughness=0.5, metallic=0.6)
    mb.prism((0, 0, 0), (0, 0, 0.9), 0.29, 0.29, body, sides=12)
    for z in (0.02, 0.3, 0.6, 0.88):
        mb.prism((0, 0, z - 0.02), (0, 0, z + 0.02), 0.3, 0.3, rim, sides=12)
    mb.prism((0, 0, 0.9), (0, 0, 0.92), 0.05, 0.05, rim, sides=6)
    return mb.build("Barrel")


def fence():
    mb = artlib.MeshBuilder()
    wood = mat("FenceWood", P.FENCE)
    for x in (-1.5, 0.0, 1.5):
        mb.box((x, 0, 0.6), (0.12, 0.12, 1.2), wood, top_scale=(0.8, 0.8))
    for z in (0.35, 0.9):
        mb.box((0, 0, z), (3.0, 0.05, 0.12), wood)
    for i in range(10):
        x = -1.35 + i * 0.3
        mb.box((x, -0.05, 0.55), (0.1, 0.03, 1.0), wood)
    return mb.build("Fence")


# Buildings --------------------------------------------------------------------------------------

def window(mb, face, pos, size, glass, frame):
    """A window on a wall: `face` is the wall's outward axis ('-y', '+y', '-x', '+x'); `pos` its
    centre on the wall's surface."""
    w, h = size
    x, y, z = pos
    depth = 0.08
    if face in ("-y", "+y"):
        s = -1 if face == "-y" else 1
        mb.box((x, y + s * depth / 2, z), (w + 0.16, depth, h + 0.16), frame)
        mb.box((x, y + s * (depth + 0.01), z), (w, 0.02, h), glass)
        mb.box((x, y + s * (depth + 0.02), z), (0.06, 0.02, h), frame)
        mb.box((x, y + s * 0.12, z - h / 2 - 0.1), (w + 0.3, 0.24, 0.06), frame)
    else:
        s = -1 if face == "-x" else 1
        mb.box((x + s * depth / 2, y, z), (depth, w + 0.16, h + 0.16), frame)
        mb.box((x + s * (depth + 0.01), y, z), (0.02, w, h), glass)
        mb.box((x + s * (depth + 0.02), y, z), (0.02, 0.06, h), frame)
        mb.box((x + s * 0.12, y, z - h / 2 - 0.1), (0.24, w + 0.3, 0.06), frame)


def gable_roof(mb, width, depth, eave, ridge, overhang, m):
    """A pitched roof with its ridge running left to right, and the gable ends filled."""
    hw, hd = width / 2 + overhang, depth / 2 + overhang
    t = 0.12
    mb.extrude_x([(-hd, eave - t), (-hd, eave), (0, ridge), (hd, eave), (hd, eave - t),
                  (0, ridge - t)], -hw, hw, m)


def building_small():
    mb = artlib.MeshBuilder()
    wall, roof = mat("Plaster", P.PLASTER), mat("RoofTiles", P.ROOF_RED)
    glass, frame = mat("WindowGlass", P.WINDOW, roughness=0.1, metallic=0.3), \
        mat("WindowFrame", P.FRAME)
    door, base = mat("Door", P.DOOR), mat("Plinth", P.CONCRETE)
    W, D, H = 8.0, 6.0, 3.0
    mb.box((0, 0, 0.2), (W + 0.1, D + 0.1, 0.4), base)
    mb.box((0, 0, H / 2 + 0.2), (W, D, H), wall)
    # Gable walls under the roof, then the roof
    hd = D / 2
    mb.extrude_x([(-hd, H + 0.2), (hd, H + 0.2), (0, H + 1.9)], -W / 2, W / 2, wall)
    gable_roof(mb, W, D, H + 0.2, H + 2.0, 0.4, roof)
    mb.box((2.2, 1.0, H + 1.8), (0.6, 0.6, 1.6), mat("Brick", P.BRICK))  # chimney
    # Front: door with a step and canopy, a window each side; windows on the other walls
    mb.box((0, -D / 2 - 0.03, 1.25), (1.1, 0.08, 2.1), door)
    mb.box((0.35, -D / 2 - 0.09, 1.2), (0.08, 0.06, 0.08), frame)
    mb.box((0, -D / 2 - 0.4, 0.1), (1.6, 0.8, 0.2), base)
    mb.box((0, -D / 2 - 0.45, 2.55), (1.8, 0.9, 0.1), roof)
    for x in (-2.6, 2.6):
        window(mb, "-y", (x, -D / 2, 1.8), (1.3, 1.1), glass, frame)
        window(mb, "+y", (x, D / 2, 1.8), (1.3, 1.1), glass, frame)
    for y in (-1.3, 1.3):
        window(mb, "-x", (-W / 2, y, 1.8), (1.0, 1.1), glass, frame)
        window(mb, "+x", (W / 2, y, 1.8), (1.0, 1.1), glass, frame)
    return mb.build("BuildingSmall")


def building_large():
    mb = artlib.MeshBuilder()
    wall, trim = mat("Brick", P.BRICK), mat("Concrete", P.CONCRETE)
    glass, frame = mat("WindowGlass", P.WINDOW, roughness=0.1, metallic=0.3), \
        mat("WindowFrame", P.FRAME)
    door, roof = mat("Door", P.DOOR), mat("FlatRoof", P.ROOF_GREY)
    W, D, H = 16.0, 12.0, 7.0
    mb.box((0, 0, 0.2), (W + 0.2, D + 0.2, 0.4), trim)
    mb.box((0, 0, H / 2 + 0.2), (W, D, H), wall)
    mb.box((0, 0, 3.7), (W + 0.12, D + 0.12, 0.25), trim)             # floor band
    mb.box((0, 0, H + 0.22), (W - 0.4, D - 0.4, 0.06), roof)           # roof deck
    for (x, y, sx, sy) in ((0, -D / 2, W + 0.3, 0.3), (0, D / 2, W + 0.3, 0.3),
                           (-W / 2, 0, 0.3, D), (W / 2, 0, 0.3, D)):
        mb.box((x, y, H + 0.45), (sx, sy, 0.5), trim)                  # parapet
    mb.box((3.5, 2.0, H + 0.8), (2.0, 1.4, 1.1), mat("Metal", P.STEEL_BLUE, metallic=0.5))
    mb.box((-4.5, -1.0, H + 1.2), (1.6, 1.6, 2.0), trim)               # stair house
    mb.box((-4.5, -1.81, H + 1.0), (0.8, 0.04, 1.6), door)
    # Double doors under an awning at the front
    mb.box((0, -D / 2 - 0.04, 1.35), (2.2, 0.1, 2.3), door)
    mb.box((0, -D / 2 - 0.1, 1.35), (0.05, 0.04, 2.3), frame)
    mb.box((0, -D / 2 - 0.8, 2.9), (3.4, 1.6, 0.12), roof)
    mb.box((0, -D / 2 - 0.6, 0.1), (3.0, 1.2, 0.2), trim)
    for z in (2.0, 5.4):
        for x in (-6.0, -3.6, 3.6, 6.0) if z < 3 else (-6.0, -3.6, -1.2, 1.2, 3.6, 6.0):
            window(mb, "-y", (x, -D / 2, z), (1.4, 1.4), glass, frame)
        for x in (-6.0, -3.6, -1.2, 1.2, 3.6, 6.0):
            window(mb, "+y", (x, D / 2, z), (1.4, 1.4), glass, frame)
        for y in (-3.6, -1.2, 1.2, 3.6):
            window(mb, "-x", (-W / 2, y, z), (1.4, 1.4), glass, frame)
            window(mb, "+x", (W / 2, y, z), (1.4, 1.4), glass, frame)
    return mb.build("BuildingLarge")


def main():
    out = artlib.output_path()
    artlib.reset_scene()
    ground()
    tree()
    tree_pine()
    rock()
    crate()
    barrel()
    fence()
    building_small()
    building_large()
    artlib.export(out)


if __name__ == "__main__":
    main()
