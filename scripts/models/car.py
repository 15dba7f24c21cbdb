# The car: a small red saloon, 4.2 m long and 1.8 m wide, its origin on the ground under its
# middle, front forwards (glTF +Z). Separate nodes: Body (shell, bumpers, lamps, and inside it
# the seats, dashboard and steering wheel), Cabin (roof and pillars, open between them), Windows
# (tinted see-through glass filling the openings), and WheelFL, WheelFR, WheelRL, WheelRR, each
# with its origin at its hub so that turning the node about its X axis rolls it. Wheel radius
# 0.35 m, wheelbase 2.7 m, track 1.56 m. An empty "Seat" marks the driver's place (on the car's
# left): a character whose origin is put there, facing the car's front, and who plays its
# Driving clip sits on the seat with its hands on the wheel and its head under the roof (the
# wheel is placed where that clip puts the hands).
#   blender -b -P scripts/models/car.py -- scenes/models/car.glb
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artlib  # noqa: E402
import bpy  # noqa: E402
import clips  # noqa: E402
import humanoid  # noqa: E402
import palette as P  # noqa: E402
from mathutils import Vector  # noqa: E402

LENGTH, WIDTH = 4.2, 1.8
WHEEL_R, WHEEL_W = 0.35, 0.24
AXLE_Y = 1.35          # front axle at -Y (forwards), rear at +Y
TRACK_X = 0.78         # hub distance from the middle
ARCH = 0.46            # half the arch opening along the car
SILL, BELT, TOP = 0.3, 0.74, 0.92
SEAT = Vector((0.38, 0.25, 0.22))  # the driver's origin, on the floor: left of the middle


def driver():
    """Where the Driving clip puts a seated driver's hands and the top of its head, with the
    driver's origin at SEAT (worked out on the shared skeleton, which is then removed)."""
    armature = humanoid.make_armature()
    clips.pose_at(armature, clips.driving, 0.0)
    bpy.context.view_layer.update()
    bones = armature.pose.bones
    hands = [SEAT + armature.matrix_world @ bones[h].tail for h in ("Hand.L", "Hand.R")]
    head = SEAT + armature.matrix_world @ bones["Head"].tail
    data = armature.data
    bpy.data.objects.remove(armature, do_unlink=True)
    bpy.data.armatures.remove(data)
    return hands, head


def mat(name, srgb, **kw):
    if kw.get("emission") is not None:
        kw["emission"] = P.lin(kw["emission"])
    return artlib.material(name, P.lin(srgb), **kw)


def hull(mb, bottom, top, m):
    """A closed hull between two rectangles given as (x half width, y rear, y front, z)."""
    def rect(hw, yr, yf, z):
        return [(-hw, yf, z), (hw, yf, z), (hw, yr, z), (-hw, yr, z)]
    v = rect(*bottom) + rect(*top)
    f = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    mb.add(v, f, m)
    return v


def body(hands, head_top):
    mb = artlib.MeshBuilder()
    paint = mat("CarPaint", P.CAR_RED, roughness=0.35, metallic=0.2)
    trim = mat("CarTrim", P.CHARCOAL, roughness=0.7)
    under = mat("CarUnder", P.BLACK, roughness=0.9)
    hw = WIDTH / 2
    # Upper shell over the arches: trunk, waist and a sloping bonnet
    mb.extrude_x([(LENGTH / 2, BELT), (LENGTH / 2 - 0.02, 0.87), (1.55, TOP), (-0.8, TOP),
                  (-1.9, 0.83), (-LENGTH / 2, 0.76), (-LENGTH / 2, BELT)], -hw, hw, paint)
    # Lower shell around the wheel arches
    rear0, front0 = AXLE_Y + ARCH, -AXLE_Y - ARCH
    for y0, y1 in ((rear0, LENGTH / 2), (-AXLE_Y + ARCH, AXLE_Y - ARCH), (-LENGTH / 2, front0)):
        mb.box((0, (y0 + y1) / 2, (SILL + BELT) / 2), (WIDTH, y1 - y0, BELT - SILL), paint)
    # Arch liners and the floor seen through the arches
    mb.box((0, 0, 0.36), (2 * TRACK_X - WHEEL_W, LENGTH - 0.3, 0.2), under)
    for y in (AXLE_Y, -AXLE_Y):
        mb.box((0, y, 0.62), (WIDTH - 0.04, 2 * ARCH, 0.22), under)
    # Bumpers, grille, lamps, door seams, handles and mirrors
    for y, s in ((LENGTH / 2, 1), (-LENGTH / 2, -1)):
        mb.box((0, y + s * 0.03, 0.36), (WIDTH - 0.06, 0.1, 0.14), trim)
    mb.box((0, -LENGTH / 2 - 0.005, 0.6), (0.7, 0.02, 0.12), trim)
    head = mat("HeadLamp", P.LAMP, roughness=0.2, emission=P.LAMP)
    tail = mat("TailLamp", P.TAIL_LAMP, roughness=0.3, emission=(0.5, 0.05, 0.04))
    for s in (1, -1):
        mb.box((s * 0.62, -LENGTH / 2 - 0.005, 0.64), (0.3, 0.02, 0.1), head)
        mb.box((s * 0.68, LENGTH / 2 + 0.005, 0.68), (0.28, 0.02, 0.1), tail)
        mb.box((s * (hw + 0.004), 0.35, 0.53), (0.008, 0.02, 0.36), trim)
        mb.box((s * (hw + 0.004), -0.75, 0.53), (0.008, 0.02, 0.36), trim)
        for y in (-0.5, 0.55):
            mb.box((s * (hw + 0.01), y, 0.8), (0.02, 0.12, 0.03), trim)
        mb.box((s * (hw + 0.04), -0.62, 1.0), (0.07, 0.05, 0.08), paint)
    interior(mb, hands, head_top)
    return mb.build("Body")


# Cabin: the roof's footprint shrinks from the waist to the roof
CAB_BOTTOM = (WIDTH / 2 - 0.06, 1.45, -0.78, TOP)
CAB_TOP = (WIDTH / 2 - 0.2, 1.05, -0.12, 1.5)


def cabin():
    """Roof and pillars only, so the driver shows through the glass."""
    mb = artlib.MeshBuilder()
    roof = mat("CarRoof", P.CAR_ROOF, roughness=0.4, metallic=0.1)
    bw, br, bf, bz = CAB_BOTTOM
    tw, tr, tf, tz = CAB_TOP
    hull(mb, (tw + 0.03, tr + 0.04, tf - 0.04, tz - 0.05), (tw, tr, tf, tz), roof)
    mb.box((0, (tr + tf) / 2 + 0.1, tz + 0.02), (1.1, 0.9, 0.04), mat("CarTrim", P.CHARCOAL))
    for sx in (1, -1):
        for (yb, yt, r) in ((bf, tf, 0.045), ((bf + br) / 2, (tf + tr) / 2, 0.05), (br, tr, 0.09)):
            mb.prism((sx * (bw - 0.03), yb, bz - 0.02), (sx * (tw - 0.01), yt, tz - 0.03), r, r,
                     roof, sides=4, phase=0.0)
    return mb.build("Cabin")


def interior(mb, hands, head):
    seat = mat("CarSeat", P.CHARCOAL, roughness=0.9)
    dash = mat("CarTrim", P.CHARCOAL)
    # The cabin's floor as seen through the windows, dark below the window line
    bw, br, bf, bz = CAB_BOTTOM
    mb.box((0, (br + bf) / 2, TOP + 0.004), (2 * bw - 0.1, br - bf - 0.1, 0.008), seat)
    # Front seats' backs and head rests, the rear bench's back
    for x in (SEAT.x, -SEAT.x):
        mb.box((x, SEAT.y + 0.28, 1.02), (0.5, 0.12, 0.36), seat, top_scale=(0.9, 1.0))
        mb.box((x, SEAT.y + 0.3, head.z - 0.12), (0.26, 0.1, 0.16), seat)
    mb.box((0, 1.2, 1.0), (1.5, 0.14, 0.3), seat)
    # Dashboard under the windscreen
    mb.box((0, CAB_BOTTOM[2] + 0.14, TOP + 0.05), (WIDTH - 0.16, 0.3, 0.1), dash)
    # Steering wheel where the hands hold it, leaning back towards the driver, on its column
    centre = (hands[0] + hands[1]) / 2 + Vector((0, -0.03, 0))
    radius = max(0.17, (hands[0] - hands[1]).length / 2)
    lean = Vector((0, 0.45, 1.0)).normalized()  # the wheel's axis
    mb.prism(centre - lean * 0.015, centre + lean * 0.015, radius, radius, dash, sides=10,
             caps=False)
    mb.prism(centre - lean * 0.015, centre + lean * 0.015, radius - 0.025, radius - 0.025, dash,
             sides=10, caps=False)
    mb.prism(centre, Vector((centre.x, CAB_BOTTOM[2] + 0.2, TOP + 0.02)), 0.025, 0.025, dash,
             sides=6)
    mb.prism(centre - lean * 0.02, centre + lean * 0.02, 0.05, 0.05, dash, sides=6)


def windows():
    """Glass panes filling the openings between the cabin's pillars."""
    mb = artlib.MeshBuilder()
    glass = mat("CarGlass", P.WINDOW, roughness=0.05, metallic=0.3, alpha=0.4)
    bw, br, bf, bz = CAB_BOTTOM
    tw, tr, tf, tz = CAB_TOP
    c = {"bfl": Vector((bw, bf, bz)), "bfr": Vector((-bw, bf, bz)),
         "brl": Vector((bw, br, bz)), "brr": Vector((-bw, br, bz)),
         "tfl": Vector((tw, tf, tz)), "tfr": Vector((-tw, tf, tz)),
         "trl": Vector((tw, tr, tz)), "trr": Vector((-tw, tr, tz))}

    def pane(a, b, cc, d, inset_u, inset_v, out):
        """The quad a-b-cc-d (a→b along the bottom, d above a) shrunk by the insets and
        moved out along its normal."""
        n = (b - a).cross(d - a).normalized()
        def at(u, v):
            lo = a.lerp(b, u)
            hi = d.lerp(cc, u)
            return lo.lerp(hi, v) + n * out
        q = [at(inset_u, inset_v), at(1 - inset_u, inset_v), at(1 - inset_u, 1 - inset_v),
             at(inset_u, 1 - inset_v)]
        mb.add(q, [(0, 1, 2, 3)], glass)

    # Windscreen and rear window
    pane(c["bfr"], c["bfl"], c["tfl"], c["tfr"], 0.02, 0.0, 0.0)
    pane(c["brl"], c["brr"], c["trr"], c["trl"], 0.04, 0.0, 0.0)
    # Side windows, in front of and behind the middle pillar; corners ordered so that each
    # pane faces outwards
    for side in ("l", "r"):
        a, b, cc, d = c["br" + side], c["bf" + side], c["tf" + side], c["tr" + side]
        if side == "l":
            a, b, cc, d = b, a, d, cc
        mid_b, mid_t = a.lerp(b, 0.5), d.lerp(cc, 0.5)
        pane(a, mid_b, mid_t, d, 0.02, 0.0, 0.0)
        pane(mid_b, b, cc, mid_t, 0.02, 0.0, 0.0)
    return mb.build("Windows")


def wheel(name, x, y):
    mb = artlib.MeshBuilder()
    tyre = mat("Tyre", P.TYRE, roughness=0.95)
    rim = mat("Rim", P.RIM, roughness=0.3, metallic=0.8)
    out = 1 if x > 0 else -1
    h = WHEEL_W / 2
    mb.prism((-h, 0, 0), (h, 0, 0), WHEEL_R, WHEEL_R, tyre, sides=14)
    mb.prism((out * h, 0, 0), (out * (h + 0.005), 0, 0), 0.22, 0.22, rim, sides=10)
    mb.prism((out * (h + 0.005), 0, 0), (out * (h + 0.02), 0, 0), 0.06, 0.05, rim, sides=6)
    for i in range(5):
        a = 2 * math.pi * i / 5
        mb.box((out * (h + 0.008), 0.14 * math.cos(a), 0.14 * math.sin(a)), (0.008, 0.05, 0.05),
               tyre)
    obj = mb.build(name)
    obj.location = (x, y, WHEEL_R)
    return obj


def main():
    out = artlib.output_path()
    artlib.reset_scene()
    hands, head = driver()
    if head.z > CAB_TOP[3] - 0.08:
        raise SystemExit("car.py: a seated driver's head (%.2f m) meets the roof" % head.z)
    body(hands, head)
    artlib.empty("Seat", SEAT)
    cabin()
    windows()
    # Front left: forwards (-Y) and on the car's left (+X)
    wheel("WheelFL", TRACK_X, -AXLE_Y)
    wheel("WheelFR", -TRACK_X, -AXLE_Y)
    wheel("WheelRL", TRACK_X, AXLE_Y)
    wheel("WheelRR", -TRACK_X, AXLE_Y)
    artlib.export(out)


if __name__ == "__main__":
    main()
