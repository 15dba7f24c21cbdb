# The weapons of the first-person rig, one mesh node each, named as the rig's objects:
# scarl, ak47, m416, m16a1 (assault rifles), vector (SMG), glock17 (pistol), revolver, shotgun
# (pump action), ww2Gun (a wartime SMG with a drum), sniper (bolt action with a scope), Frag and
# Smoke (grenades), injection (a syringe).
#   blender -b -P scripts/models/weapons.py -- scenes/models/weapons.glb
#
# Every node's origin is where the hand grips it (a gun's pistol grip), with the barrel pointing
# forwards (glTF +Z) and up being up; each gun has a child empty "Muzzle" at its barrel's end,
# where shots and tracers start. Sizes are those of the real thing.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artlib  # noqa: E402
import palette as P  # noqa: E402
from artlib import rot  # noqa: E402
from mathutils import Matrix  # noqa: E402


def mat(name, srgb, **kw):
    return artlib.material(name, P.lin(srgb), **kw)


class Gun:
    """Parts placed by (forward, up) in metres from the grip; Blender's forward is -Y."""

    def __init__(self, name):
        self.name = name
        self.mb = artlib.MeshBuilder()
        self.muzzle = None

    def box(self, f0, f1, u0, u1, w, m, taper=(1.0, 1.0), tilt=0.0, x=0.0):
        """A box spanning forward f0..f1 and up u0..u1; `tilt` (degrees) swings its bottom
        backwards about its top centre (negative: forwards)."""
        cf, cu = (f0 + f1) / 2, (u0 + u1) / 2
        xf = None
        if tilt:
            pivot = (x, -cf, u1)
            xf = (Matrix.Translation(pivot) @ rot(x=tilt) @ Matrix.Translation(
                (-pivot[0], -pivot[1], -pivot[2])))
        self.mb.box((x, -cf, cu), (w, f1 - f0, u1 - u0), m, top_scale=taper, xform=xf)

    def slab(self, f0, f1, rear, front, w, m):
        """A stock-like block from forward f0 (its rear, spanning up rear[0]..rear[1]) to f1
        (its front, spanning front[0]..front[1])."""
        h = w / 2
        v = []
        for f, (lo, hi) in ((f0, rear), (f1, front)):
            v += [(-h, -f, lo), (h, -f, lo), (h, -f, hi), (-h, -f, hi)]
        faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6),
                 (3, 0, 4, 7)]
        self.mb.add(v, faces, m)

    def tube(self, f0, f1, u, r0, m, r1=None, sides=8, x=0.0):
        self.mb.prism((x, -f0, u), (x, -f1, u), r0, r1 if r1 is not None else r0, m,
                      sides=sides)

    def grip(self, m, length=0.11, depth=0.035, width=0.03, tilt=18):
        self.box(-0.02, -0.02 + depth, -length, 0.005, width, m, tilt=tilt)

    def barrel(self, f0, f1, u, r, m):
        self.tube(f0, f1, u, r, m)
        self.muzzle = (0.0, -f1, u)

    def build(self):
        obj = self.mb.build(self.name)
        if self.muzzle is not None:
            artlib.empty("Muzzle", self.muzzle, parent=obj)
        return obj


def trigger_guard(g, m, f=0.015, u=-0.005):
    g.box(f - 0.005, f + 0.055, u - 0.03, u - 0.022, 0.008, m)
    g.box(f + 0.045, f + 0.055, u - 0.03, u, 0.008, m)


def ak47():
    steel, wood, dark = mat("Gunmetal", P.GUNMETAL, roughness=0.45, metallic=0.6), \
        mat("Wood", P.WOOD), mat("GunDark", P.GUN_DARK, roughness=0.5, metallic=0.5)
    g = Gun("ak47")
    g.grip(wood)
    trigger_guard(g, steel)
    g.box(-0.06, 0.30, 0.0, 0.065, 0.046, steel)
    g.box(-0.05, 0.26, 0.065, 0.085, 0.04, steel, taper=(0.8, 1.0))
    g.slab(-0.36, -0.04, (-0.09, 0.045), (-0.01, 0.06), 0.04, wood)
    g.box(-0.38, -0.33, -0.09, 0.055, 0.044, dark)
    g.box(0.30, 0.50, 0.01, 0.06, 0.05, wood, taper=(0.85, 1.0))
    g.tube(0.30, 0.50, 0.075, 0.012, wood)
    g.box(0.55, 0.57, 0.045, 0.1, 0.01, steel)
    # The curved magazine, in three leaning segments
    g.box(0.08, 0.15, -0.07, 0.0, 0.032, dark, tilt=-8)
    g.box(0.1, 0.17, -0.14, -0.07, 0.032, dark, tilt=-22)
    g.box(0.14, 0.21, -0.2, -0.14, 0.032, dark, tilt=-36)
    g.tube(0.5, 0.62, 0.035, 0.014, dark, r1=0.016)
    g.barrel(0.3, 0.62, 0.035, 0.01, steel)
    return g


def m416():
    black, dark = mat("Polymer", P.GUN_DARK, roughness=0.6), \
        mat("Gunmetal", P.GUNMETAL, roughness=0.45, metallic=0.6)
    g = Gun("m416")
    g.grip(black)
    trigger_guard(g, black)
    g.box(-0.05, 0.27, 0.0, 0.075, 0.048, dark)
    g.box(-0.05, 0.50, 0.075, 0.09, 0.03, black)                     # top rail
    g.box(0.27, 0.50, 0.005, 0.075, 0.055, black)                    # rail handguard
    g.tube(-0.3, -0.05, 0.05, 0.015, dark)                           # buffer tube
    g.slab(-0.34, -0.2, (-0.06, 0.075), (-0.01, 0.07), 0.045, black)  # stock
    g.box(0.08, 0.15, -0.16, 0.0, 0.03, dark, tilt=-6)               # straight magazine
    g.box(0.0, 0.1, 0.09, 0.14, 0.04, black)                         # red-dot sight
    g.tube(0.02, 0.09, 0.125, 0.017, mat("Lens", P.GLASS_BLUE, roughness=0.1, metallic=0.2))
    g.box(0.32, 0.36, -0.06, 0.005, 0.03, black)                     # fore grip
    g.tube(0.55, 0.62, 0.04, 0.013, black)
    g.barrel(0.5, 0.62, 0.04, 0.01, dark)
    return g


def m16a1():
    black, dark = mat("Polymer", P.GUN_DARK, roughness=0.6), \
        mat("Gunmetal", P.GUNMETAL, roughness=0.45, metallic=0.6)
    g = Gun("m16a1")
    g.grip(black)
    trigger_guard(g, black)
    g.box(-0.05, 0.25, 0.0, 0.07, 0.046, dark)
    g.box(-0.02, 0.2, 0.07, 0.085, 0.03, dark)
    # Carry handle with its rear sight
    g.box(0.0, 0.18, 0.115, 0.13, 0.022, black)
    g.box(0.0, 0.03, 0.07, 0.13, 0.022, black)
    g.box(0.15, 0.18, 0.07, 0.13, 0.022, black)
    g.slab(-0.4, -0.04, (-0.08, 0.06), (-0.005, 0.065), 0.042, black)  # fixed stock
    g.tube(0.25, 0.5, 0.035, 0.03, black, r1=0.024, sides=6)        # round handguard
    g.box(0.53, 0.56, 0.035, 0.12, 0.014, black, taper=(0.5, 0.6))   # front sight tower
    g.box(0.08, 0.15, -0.13, 0.0, 0.03, dark, tilt=-5)
    g.tube(0.68, 0.74, 0.035, 0.011, black)
    g.barrel(0.5, 0.74, 0.035, 0.009, dark)
    return g


def scarl():
    tan, black = mat("PolymerTan", P.POLYMER_TAN, roughness=0.7), mat("Polymer", P.GUN_DARK,
                                                                       roughness=0.6)
    g = Gun("scarl")
    g.grip(black)
    trigger_guard(g, black)
    g.box(-0.05, 0.44, 0.03, 0.095, 0.055, tan)                   # long upper receiver
    g.box(-0.03, 0.2, -0.01, 0.03, 0.045, tan)
    g.box(-0.05, 0.44, 0.095, 0.105, 0.025, black)               # rail
    g.slab(-0.36, -0.04, (-0.06, 0.09), (0.0, 0.09), 0.045, tan)  # folding stock
    g.box(-0.37, -0.34, -0.06, 0.09, 0.05, black)
    g.box(0.08, 0.15, -0.15, 0.0, 0.03, black, tilt=-7)
    g.box(-0.0, 0.1, 0.105, 0.13, 0.035, black)                  # sights
    g.box(0.38, 0.41, 0.105, 0.13, 0.03, black)
    g.tube(0.52, 0.58, 0.06, 0.014, black)
    g.barrel(0.44, 0.58, 0.06, 0.01, black)
    return g


def vector():
    black, grey = mat("Polymer", P.GUN_DARK, roughness=0.6), \
        mat("Gunmetal", P.GUNMETAL, roughness=0.45, metallic=0.6)
    g = Gun("vector")
    g.grip(black, length=0.1)
    trigger_guard(g, black)
    g.box(-0.06, 0.3, 0.02, 0.09, 0.05, grey)                     # upper
    g.box(0.03, 0.24, -0.12, 0.02, 0.05, black, taper=(1.0, 1.0), tilt=-30)  # angled lower
    g.box(0.06, 0.12, -0.2, -0.05, 0.028, black, tilt=-4)         # magazine
    g.slab(-0.26, -0.05, (-0.04, 0.08), (0.02, 0.08), 0.035, black)  # stock
    g.box(-0.27, -0.24, -0.04, 0.08, 0.04, black)
    g.box(-0.06, 0.3, 0.09, 0.1, 0.024, black)
    g.tube(0.3, 0.36, 0.055, 0.012, black)
    g.barrel(0.28, 0.36, 0.055, 0.008, grey)
    return g


def glock17():
    black, slide = mat("Polymer", P.GUN_DARK, roughness=0.6), \
        mat("Gunmetal", P.GUNMETAL, roughness=0.45, metallic=0.6)
    g = Gun("glock17")
    g.grip(black, length=0.1, depth=0.03, width=0.028, tilt=20)
    trigger_guard(g, black)
    g.box(-0.035, 0.15, 0.0, 0.02, 0.026, black)                  # frame
    g.box(-0.04, 0.16, 0.02, 0.052, 0.025, slide, taper=(0.85, 1.0))
    g.box(0.145, 0.155, 0.052, 0.058, 0.006, slide)
    g.barrel(0.155, 0.165, 0.036, 0.006, black)
    return g


def revolver():
    steel, wood = mat("Steel", P.RIM, roughness=0.3, metallic=0.9), mat("WoodDark", P.WOOD_DARK)
    g = Gun("revolver")
    g.box(-0.03, 0.01, -0.08, 0.005, 0.028, wood, tilt=24)         # grip
    trigger_guard(g, steel)
    g.box(-0.025, 0.1, 0.0, 0.025, 0.022, steel)                  # frame
    g.box(-0.035, -0.01, 0.025, 0.05, 0.012, steel, tilt=20)      # hammer
    g.tube(0.01, 0.065, 0.032, 0.024, steel, sides=6)             # cylinder
    g.box(0.065, 0.2, 0.038, 0.05, 0.014, steel)                  # rib under the sight
    g.box(0.19, 0.2, 0.05, 0.058, 0.004, steel)
    g.barrel(0.065, 0.21, 0.038, 0.008, steel)
    return g


def shotgun():
    steel, wood = mat("Gunmetal", P.GUNMETAL, roughness=0.45, metallic=0.6), mat("Wood", P.WOOD)
    g = Gun("shotgun")
    g.slab(-0.38, 0.01, (-0.11, 0.05), (-0.03, 0.055), 0.042, wood)  # stock
    trigger_guard(g, steel)
    g.box(0.0, 0.2, -0.01, 0.06, 0.05, steel)                      # receiver
    g.tube(0.2, 0.68, 0.005, 0.014, steel)                         # magazine tube
    g.box(0.3, 0.48, -0.018, 0.03, 0.05, wood, taper=(0.9, 1.0))   # pump
    g.box(0.72, 0.74, 0.04, 0.055, 0.006, steel)
    g.barrel(0.2, 0.75, 0.035, 0.013, steel)
    return g


def sniper():
    stock = mat("StockGreen", P.OLIVE_DARK, roughness=0.7)
    steel = mat("Gunmetal", P.GUNMETAL, roughness=0.45, metallic=0.6)
    black = mat("GunDark", P.GUN_DARK, roughness=0.5, metallic=0.5)
    lens = mat("Lens", P.GLASS_BLUE, roughness=0.1, metallic=0.2)
    g = Gun("sniper")
    g.grip(stock, length=0.1, depth=0.04, width=0.032, tilt=25)
    trigger_guard(g, steel)
    g.slab(-0.45, -0.01, (-0.12, 0.055), (-0.02, 0.045), 0.045, stock)  # butt stock
    g.box(-0.46, -0.43, -0.11, 0.05, 0.05, black)                  # recoil pad
    g.box(-0.02, 0.5, -0.02, 0.04, 0.05, stock, taper=(0.9, 0.9))  # fore-end
    g.box(-0.04, 0.2, 0.04, 0.07, 0.036, steel)                    # action
    g.tube(0.02, 0.04, 0.06, 0.008, steel, x=-0.02)
    g.mb.prism((-0.02, -0.03, 0.06), (-0.07, -0.03, 0.05), 0.006, 0.006, steel, sides=6)  # bolt
    g.mb.ball((-0.075, -0.03, 0.05), (0.01, 0.01, 0.01), steel, segments=6, rings=4)
    # The scope on two rings
    g.tube(-0.08, 0.3, 0.12, 0.02, black)
    g.tube(-0.13, -0.07, 0.12, 0.028, black, r1=0.02)
    g.tube(0.28, 0.36, 0.12, 0.022, black, r1=0.03)
    g.tube(0.355, 0.36, 0.12, 0.026, lens)
    g.box(0.0, 0.02, 0.07, 0.1, 0.03, black)
    g.box(0.18, 0.2, 0.07, 0.1, 0.03, black)
    g.tube(0.78, 0.85, 0.03, 0.015, black)                         # muzzle brake
    g.barrel(0.2, 0.85, 0.03, 0.011, steel)
    return g


def ww2gun():
    steel, wood = mat("Gunmetal", P.GUNMETAL, roughness=0.45, metallic=0.6), mat("Wood", P.WOOD)
    g = Gun("ww2Gun")
    g.grip(wood, length=0.1, depth=0.04, tilt=10)
    trigger_guard(g, steel)
    g.box(-0.05, 0.25, 0.0, 0.06, 0.045, steel)                    # receiver
    g.slab(-0.4, -0.04, (-0.1, 0.05), (-0.01, 0.055), 0.04, wood)
    g.box(0.22, 0.3, -0.09, 0.0, 0.04, wood, tilt=8)               # front grip
    g.tube(0.25, 0.42, 0.035, 0.02, steel, sides=10)               # finned barrel shroud
    for f in (0.28, 0.32, 0.36, 0.4):
        g.tube(f, f + 0.012, 0.035, 0.024, steel, sides=10)
    g.mb.prism((-0.045, -0.11, -0.05), (0.045, -0.11, -0.05), 0.07, 0.07,
               mat("GunDark", P.GUN_DARK, roughness=0.5, metallic=0.5), sides=12)  # drum
    g.box(0.23, 0.25, 0.06, 0.075, 0.006, steel)
    g.barrel(0.42, 0.47, 0.035, 0.01, steel)
    return g


def frag():
    body = mat("Frag", P.FRAG_GREEN, roughness=0.7)
    metal = mat("Steel", P.RIM, roughness=0.3, metallic=0.9)
    g = Gun("Frag")
    g.mb.ball((0, 0, 0), (0.03, 0.03, 0.037), body, segments=8, rings=6)
    for z in (-0.012, 0.012):
        g.mb.prism((0, 0, z - 0.002), (0, 0, z + 0.002), 0.0315, 0.0315, body, sides=8)
    g.mb.prism((0, 0, 0.034), (0, 0, 0.05), 0.012, 0.012, metal, sides=8)   # fuse
    g.mb.box((0, 0.015, 0.02), (0.012, 0.01, 0.07), metal, xform=rot(x=-12))  # spoon
    g.mb.prism((0.014, 0, 0.044), (0.022, 0, 0.044), 0.011, 0.011, metal, sides=8, caps=False)
    return g


def smoke():
    can = mat("Smoke", P.SMOKE_GREY, roughness=0.6)
    band = mat("SmokeBand", (0.85, 0.75, 0.2), roughness=0.6)
    metal = mat("Steel", P.RIM, roughness=0.3, metallic=0.9)
    g = Gun("Smoke")
    g.mb.prism((0, 0, -0.055), (0, 0, 0.045), 0.03, 0.03, can, sides=10)
    g.mb.prism((0, 0, 0.0), (0, 0, 0.018), 0.0305, 0.0305, band, sides=10)
    g.mb.prism((0, 0, 0.045), (0, 0, 0.06), 0.012, 0.012, metal, sides=8)
    g.mb.box((0, 0.018, 0.02), (0.012, 0.01, 0.08), metal, xform=rot(x=-10))
    g.mb.prism((0.014, 0, 0.055), (0.022, 0, 0.055), 0.011, 0.011, metal, sides=8, caps=False)
    return g


def injection():
    glass = mat("SyringeBody", P.MEDIC_WHITE, roughness=0.25)
    red = mat("Medkit", P.MEDIC_RED, roughness=0.5)
    metal = mat("Steel", P.RIM, roughness=0.3, metallic=0.9)
    g = Gun("injection")
    g.tube(-0.06, 0.06, 0.0, 0.011, glass, sides=8)
    g.tube(-0.02, 0.05, 0.0, 0.0115, red, sides=8)                 # the dose inside
    g.box(-0.065, -0.055, -0.02, 0.02, 0.006, glass)               # finger flange
    g.tube(-0.12, -0.06, 0.0, 0.004, glass, sides=6)               # plunger rod
    g.tube(-0.13, -0.12, 0.0, 0.01, glass, sides=8)                # thumb rest
    g.tube(0.06, 0.075, 0.0, 0.006, glass, r1=0.003, sides=6)
    g.tube(0.075, 0.11, 0.0, 0.0012, metal, sides=4)               # needle
    return g


MAKERS = [scarl, ak47, m416, m16a1, vector, glock17, revolver, shotgun, ww2gun, sniper,
          frag, smoke, injection]


def main():
    out = artlib.output_path()
    artlib.reset_scene()
    for make in MAKERS:
        make().build()
    artlib.export(out, shared_names=["Muzzle"])


if __name__ == "__main__":
    main()
