# The match's windmill, two mesh nodes:
#   Windmill  a 9 m tapered plaster tower on a stone plinth, with a door and two windows at its
#             front (glTF +Z), under a pointed wooden cap; it stands on its origin
#   Sails     four lattice sails on a hub, 12 m across; its origin is the hub's centre and the
#             sails turn about its forward axis (glTF +Z), in front of the cap at HUB (metres
#             up and forwards from the tower's origin, as the scene places it)
#   blender -b -P scripts/models/windmill.py -- scenes/models/windmill.glb
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artlib  # noqa: E402
import palette as P  # noqa: E402

HUB = (9.6, 1.9)  # up, forwards
SIDES = 8


def mat(name, srgb, **kw):
    return artlib.material(name, P.lin(srgb), **kw)


def tower():
    mb = artlib.MeshBuilder()
    wall, stone = mat("Plaster", P.PLASTER), mat("Plinth", P.CONCRETE)
    roof, door = mat("MillCap", P.WOOD_DARK), mat("Door", P.DOOR)
    glass, frame = mat("WindowGlass", P.WINDOW, roughness=0.1, metallic=0.3), \
        mat("WindowFrame", P.FRAME)
    mb.prism((0, 0, 0), (0, 0, 0.5), 2.7, 2.65, stone, sides=SIDES, phase=0.0)
    mb.prism((0, 0, 0.5), (0, 0, 8.8), 2.5, 1.6, wall, sides=SIDES, phase=0.0)
    mb.prism((0, 0, 8.8), (0, 0, 9.1), 1.85, 1.85, roof, sides=SIDES, phase=0.0)
    mb.prism((0, 0, 9.1), (0, 0, 11.0), 1.85, 0.05, roof, sides=SIDES, phase=0.0)
    # The cap's nose that carries the axle, out to the hub
    mb.box((0, -(1.2 + HUB[1]) / 2, HUB[0]), (0.7, HUB[1] - 1.2 + 0.3, 0.7), roof)
    # Front (Blender's -Y): a door at the foot, a window over it, one at the back
    face = 2.5 * math.cos(math.pi / SIDES)
    mb.box((0, -face + 0.05, 1.6), (1.1, 0.3, 2.1), door)
    mb.box((0, -face - 0.02, 2.7), (1.3, 0.2, 0.12), frame)
    for z, r, sign in ((5.0, 2.02, -1), (6.2, 1.9, 1)):
        mb.box((0, sign * r, z), (0.9, 0.25, 1.1), frame)
        mb.box((0, sign * (r + 0.06), z), (0.7, 0.2, 0.9), glass)
    return mb.build("Windmill")


def sails():
    mb = artlib.MeshBuilder()
    wood, cloth = mat("SailFrame", P.WOOD), mat("Sailcloth", (0.90, 0.88, 0.80), roughness=0.9)
    hub = mat("MillCap", P.WOOD_DARK)
    mb.prism((0, 0.35, 0), (0, -0.45, 0), 0.45, 0.3, hub, sides=SIDES)
    for k in range(4):
        a = k * 90.0 + 45.0
        turn = artlib.rot(y=a)
        # The stock (the arm) and, off its trailing side, the lattice with its cloth
        mb.box((0, -0.2, 3.1), (0.22, 0.16, 6.0), wood, xform=turn)
        mb.box((0.55, -0.18, 3.6), (0.9, 0.04, 4.6), cloth, xform=turn)
        for z in (1.4, 2.5, 3.6, 4.7, 5.8):
            mb.box((0.55, -0.24, z), (1.1, 0.06, 0.06), wood, xform=turn)
        mb.box((1.05, -0.24, 3.6), (0.06, 0.06, 4.6), wood, xform=turn)
    return mb.build("Sails")


def main():
    out = artlib.output_path()
    artlib.reset_scene()
    tower()
    sails()
    artlib.export(out)


if __name__ == "__main__":
    main()
