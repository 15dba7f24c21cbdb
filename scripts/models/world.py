# The match's world pieces, one mesh node each, every one standing on its origin with its front
# (a building's door) forwards (glTF +Z):
#   Ground         the match's ground, one mesh on the world's origin: a 400 m field of 40 m
#                  tiles of grass with dirt patches (a 256x256 seamless texture embedded in the
#                  file), each with a 7 m road through its middle front to back (its own
#                  texture: asphalt, edge lines and a dashed centre line), and plain grass around
#                  it to the edge of the 1200 m world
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
ROAD_WIDTH = 7.0
ROAD_HALF = ROAD_WIDTH / 2 / TILE  # in the grass texture's units
ROAD_TEX = (128, 64)  # across, along
DASH_PERIOD = 5.0  # metres of road one road texture covers
FIELD_TILES = (10, 10)
FIELD_Y = -110.0  # the field's centre on Blender's Y (the world's z = 110)
WORLD_HALF = 600.0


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


def road_texture():
    """A 5 m length of the 7 m road, repeating along it: asphalt with a little grain, an edge line
    0.3 m in from each side and a 2.5 m dash of the centre line (u across, v along)."""
    w, hgt = ROAD_TEX
    y, x = np.mgrid[0:hgt, 0:w].astype(np.float64)
    across = ((x + 0.5) / w - 0.5) * ROAD_WIDTH  # metres from the centre line
    along = (y + 0.5) / hgt * DASH_PERIOD  # metres into the period
    grain = np.random.RandomState(5).uniform(-1, 1, (hgt, w))
    # In the colours the road had as geometry (its materials' linear colours): the texture's
    # bytes are used as they stand
    img = np.array(P.lin(P.ROAD)) * (1 + 0.04 * grain)[..., None]
    edge = np.abs(np.abs(across) - (ROAD_WIDTH / 2 - 0.3)) < 0.075
    dash = (np.abs(across) < 0.075) & (along >= 1.25) & (along < 3.75)
    img = np.where((edge | dash)[..., None], np.array(P.lin(P.ROAD_LINE)), img)
    rgba = np.concatenate([np.clip(img, 0, 1), np.ones((hgt, w, 1))], axis=2)
    rgba = np.round(rgba * 255) / 255
    image = bpy.data.images.new("RoadTexture", w, hgt, alpha=False)
    image.pixels.foreach_set(rgba.astype(np.float32).ravel())
    image.pack()
    return image


def ground():
    """The match's whole ground in one mesh, standing on the world's origin: a field of
    FIELD_TILES tiles, each 40 m of grass and dirt (one repeating texture) with a road through its
    middle, front to back, and around it plain grass to the edge of the 1200 m world. Nothing is
    drawn twice: the grass lies in strips between the roads."""
    mb = artlib.MeshBuilder()
    grass = artlib.textured_material("Ground", ground_texture())
    road = artlib.textured_material("Road", road_texture())
    # The colour the match's plain ground had (linear already)
    plain = artlib.material("PlainGrass", P.GRASS_FAR, roughness=0.9)
    nx, ny = FIELD_TILES
    # The field in Blender's axes (the world's x is -X and its z is -Y): X from x0 to x1, Y from
    # y0 to y1
    x0, x1 = -nx * TILE / 2, nx * TILE / 2
    y0, y1 = FIELD_Y - ny * TILE / 2, FIELD_Y + ny * TILE / 2
    half = ROAD_WIDTH / 2

    def quad(xa, xb, ya, yb, m, z=0.0):
        mb.add([(xa, ya, z), (xb, ya, z), (xb, yb, z), (xa, yb, z)], [(0, 1, 2, 3)], m)

    edges = [x0]
    for i in range(nx):
        centre = x0 + (i + 0.5) * TILE
        edges += [centre - half, centre + half]
        quad(centre - half, centre + half, y0, y1, road)
    edges.append(x1)
    for a, b in zip(edges[0::2], edges[1::2]):
        quad(a, b, y0, y1, grass)
    # The plain grass around the field, reaching half a metre under its border so that no crack
    # shows along it
    e, r, z = WORLD_HALF, 0.5, -0.01
    quad(-e, e, y1 - r, e, plain, z)
    quad(-e, e, -e, y0 + r, plain, z)
    quad(-e, x0 + r, y0 + r, y1 - r, plain, z)
    quad(x1 - r, e, y0 + r, y1 - r, plain, z)

    def uv(p, m):
        if m is road:  # u across the road, v along it, a texture every DASH_PERIOD metres
            centre = x0 + (round((p[0] - x0) / TILE - 0.5) + 0.5) * TILE
            return ((p[0] - centre) / ROAD_WIDTH + 0.5, (p[1] - y0) / DASH_PERIOD)
        # One tile of the texture every 40 m, as the tiles were laid
        return ((p[0] - x0) / TILE, (y1 - p[1]) / TILE)

    mb.uvs = uv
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
    centre on the wall's surface. Only the faces that can be seen are made: the frame's front and
    sides, the glass and the mullion as their front faces, the sill's top and front (18 triangles,
    where four whole boxes were 48)."""
    w, h = size
    x, y, z = pos
    depth = 0.08
    back = {"-y": "+y", "+y": "-y", "-x": "+x", "+x": "-x"}[face]
    frame_sides = [f for f in artlib.MeshBuilder.BOX_SIDES if f != back]
    if face in ("-y", "+y"):
        s = -1 if face == "-y" else 1
        mb.box((x, y + s * depth / 2, z), (w + 0.16, depth, h + 0.16), frame, sides=frame_sides)
        mb.box((x, y + s * (depth + 0.01), z), (w, 0.02, h), glass, sides=[face])
        mb.box((x, y + s * (depth + 0.02), z), (0.06, 0.02, h), frame, sides=[face])
        mb.box((x, y + s * 0.12, z - h / 2 - 0.1), (w + 0.3, 0.24, 0.06), frame,
               sides=[face, "+z"])
    else:
        s = -1 if face == "-x" else 1
        mb.box((x + s * depth / 2, y, z), (depth, w + 0.16, h + 0.16), frame, sides=frame_sides)
        mb.box((x + s * (depth + 0.01), y, z), (0.02, w, h), glass, sides=[face])
        mb.box((x + s * (depth + 0.02), y, z), (0.02, 0.06, h), frame, sides=[face])
        mb.box((x + s * 0.12, y, z - h / 2 - 0.1), (0.24, w + 0.3, 0.06), frame,
               sides=[face, "+z"])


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
