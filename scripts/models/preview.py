# Renders preview sheets of an exported model, read back from the .glb (so what is seen is what
# was written): the model from four sides, and for a character a sheet of its clips' poses.
#   blender -b -P scripts/models/preview.py -- IN.glb[,IN2.glb...] OUT.png [Clip@t@yaw ...]
# Several characters stand side by side, all in the same pose. For a file of many separate things
# (weapons, world pieces) the word `apart` renders each thing alone (`apart side`: from its left).
# Without clip arguments a character's sheet shows the middle of every clip, seen from 25 degrees
# to the left of its front; t is the clip's normalised time, yaw the view's angle (90: its left
# side). `hold=weapons.glb#ak47` puts that gun in the characters' hands. Workbench, flat
# lighting with the materials' colours.
import math
import os
import sys

import bpy
import numpy as np
from mathutils import Vector

# Blender 3.4's glTF importer still names numpy's removed `np.bool` alias.
if not hasattr(np, "bool") or np.bool is not bool:
    np.bool = bool


def args():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(argv) < 2:
        sys.stderr.write("usage: blender -b -P preview.py -- IN.glb OUT.png [Clip@t ...]\n")
        sys.exit(2)
    return argv[0], argv[1], argv[2:]


def setup(size):
    scene = bpy.context.scene
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.display.shading.light = "STUDIO"
    scene.display.shading.color_type = "TEXTURE"
    scene.display.shading.show_shadows = True
    scene.display.shading.show_cavity = False
    scene.display.shading.show_object_outline = True
    # Faces the wrong way round show as holes, as the game's renderer would draw them
    scene.display.shading.show_backface_culling = True
    scene.render.film_transparent = False
    scene.world = bpy.data.worlds.new("Preview")
    scene.world.color = (0.6, 0.65, 0.7)
    scene.render.resolution_x, scene.render.resolution_y = size
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    cam = bpy.data.objects.new("Cam", bpy.data.cameras.new("Cam"))
    scene.collection.objects.link(cam)
    scene.camera = cam
    return scene, cam


def bounds():
    lo, hi = Vector((1e9,) * 3), Vector((-1e9,) * 3)
    for o in bpy.context.scene.objects:
        if o.type != "MESH":
            continue
        for c in o.bound_box:
            w = o.matrix_world @ Vector(c)
            lo = Vector(map(min, lo, w))
            hi = Vector(map(max, hi, w))
    return lo, hi


def aim(cam, target, yaw, pitch, dist):
    d = Vector((math.sin(math.radians(yaw)) * math.cos(math.radians(pitch)),
                -math.cos(math.radians(yaw)) * math.cos(math.radians(pitch)),
                math.sin(math.radians(pitch))))
    cam.location = target + d * dist
    cam.rotation_euler = (target - cam.location).to_track_quat("-Z", "Y").to_euler()


def render(scene, path):
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    img = bpy.data.images.load(path)
    px = np.array(img.pixels[:], dtype=np.float32).reshape(img.size[1], img.size[0], 4)
    bpy.data.images.remove(img)
    os.remove(path)
    return px


def save_sheet(tiles, cols, path):
    h, w = tiles[0].shape[:2]
    rows = (len(tiles) + cols - 1) // cols
    sheet = np.ones((rows * h, cols * w, 4), dtype=np.float32)
    for i, t in enumerate(tiles):
        r, c = i // cols, i % cols
        # Blender's pixel rows run bottom to top
        sheet[(rows - 1 - r) * h:(rows - r) * h, c * w:(c + 1) * w] = t
    img = bpy.data.images.new("Sheet", cols * w, rows * h, alpha=True)
    img.pixels = sheet.ravel()
    img.filepath_raw = path
    img.file_format = "PNG"
    img.save()


def hold(what):
    """Puts a piece of another file (`FILE#node`, say weapons.glb#ak47) into every character's
    right-hand grip, with no offset: the way the game holds a gun."""
    path, _, name = what.partition("#")
    grips = [o for o in bpy.context.scene.objects if o.name.startswith("Grip.R")]
    before = set(bpy.context.scene.objects)
    bpy.ops.import_scene.gltf(filepath=path)
    new = set(bpy.context.scene.objects) - before
    piece = next(o for o in new if o.name == name)
    for o in new:
        if o is not piece and o.parent is None:
            bpy.data.objects.remove(o, do_unlink=True)
    for i, g in enumerate(grips):
        p = piece if i == 0 else piece.copy()
        if i:
            bpy.context.scene.collection.objects.link(p)
        p.parent = g
        p.matrix_parent_inverse.identity()
        p.location, p.rotation_mode = (0, 0, 0), "QUATERNION"
        p.rotation_quaternion = (1, 0, 0, 0)
        p.scale = (1, 1, 1)


def each_apart(scene, cam, tmp, yaw):
    """One tile per top-level object, each alone and filling its tile (orthographic)."""
    roots = sorted((o for o in scene.objects if o.parent is None and o.type == "MESH"),
                   key=lambda o: o.name)
    cam.data.type = "ORTHO"
    tiles = []
    for o in roots:
        for other in roots:
            other.hide_render = other is not o
        c = [o.matrix_world @ Vector(v) for v in o.bound_box]
        lo = Vector([min(p[i] for p in c) for i in range(3)])
        hi = Vector([max(p[i] for p in c) for i in range(3)])
        cam.data.ortho_scale = max((hi - lo).length * 1.05, 0.05)
        cam.data.clip_end = 1000
        aim(cam, (lo + hi) / 2, yaw, 15, (hi - lo).length + 2)
        tiles.append(render(scene, tmp))
    return tiles


def main():
    src, out, poses = args()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    files = src.split(",")
    armatures = []
    for i, f in enumerate(files):
        before = set(bpy.context.scene.objects)
        bpy.ops.import_scene.gltf(filepath=f)
        for o in set(bpy.context.scene.objects) - before:
            if o.parent is None:
                o.location.x += (i - (len(files) - 1) / 2) * 0.9
            if o.type == "ARMATURE":
                armatures.append(o)
    armature = armatures[0] if armatures else None
    held = [p for p in poses if p.startswith("hold=")]
    poses = [p for p in poses if not p.startswith("hold=")]
    for h in held:
        hold(h[5:])
    tmp = out + ".tile.png"
    if armature is None:
        scene, cam = setup((480, 360) if "apart" not in poses else (320, 240))
        if "apart" in poses:
            save_sheet(each_apart(scene, cam, tmp, 90 if "side" in poses else 35), 4, out)
            return
        lo, hi = bounds()
        target, size = (lo + hi) / 2, (hi - lo).length
        tiles = []
        for yaw, pitch in ((30, 20), (150, 20), (-60, 35), (0, 70)):
            aim(cam, target, yaw, pitch, size * 1.5 + 0.3)
            tiles.append(render(scene, tmp))
        save_sheet(tiles, 2, out)
        return
    scene, cam = setup((240 * len(files), 320))
    acts = {}
    for a in bpy.data.actions:
        acts.setdefault(a.name.split("_")[0], []).append(a)
    if not poses:
        poses = ["%s@0.5" % n for n in sorted(acts)]
    tiles = []
    for p in poses:
        name, t, yaw = (p.split("@") + ["0.5", "25"])[:3]
        for arm in armatures:
            act = next(a for a in acts[name] if a.name == name or a.name.endswith(arm.name)
                       or len(acts[name]) == 1 or a.name.startswith(name + "_" + arm.name))
            arm.animation_data.action = act
        f0, f1 = acts[name][0].frame_range
        scene.frame_set(int(round(f0 + (f1 - f0) * float(t))))
        w, h = scene.render.resolution_x, scene.render.resolution_y
        half_h = math.atan(math.tan(cam.data.angle / 2) * min(1.0, h / w))
        half_w = math.atan(math.tan(cam.data.angle / 2) * min(1.0, w / h))
        dist = max(1.2 / math.tan(half_h), (0.45 * len(files) + 0.3) / math.tan(half_w))
        aim(cam, Vector((0, 0, 0.9)), float(yaw), 8, dist)
        tiles.append(render(scene, tmp))
    save_sheet(tiles, max(1, min(6 // len(files), len(tiles))), out)


main()
