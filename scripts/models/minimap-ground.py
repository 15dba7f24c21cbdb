# Renders the match's world from straight above, for the minimap's ground: every model piece the
# scene places (ground tiles, buildings, trees, rocks, fences, crates, the windmill, the guns lying
# about) where the scene puts it, seen by an orthographic camera, north (the scene's +z) up and
# east (+x) to the right. The characters (whose files are named on the command line) are left out.
#   blender -b -P scripts/models/minimap-ground.py -- SCENE.json MODELS_DIR OUT.png MINX MINZ SIZE PX \
#       [LEFT_OUT.glb ...]
# The square from (MINX, MINZ) to (MINX + SIZE, MINZ + SIZE), in the scene's metres, fills the
# PX x PX image; the minimap's `groundMin` and `groundSize` must name the same square.
import json
import math
import os
import sys

import bpy
import numpy as np

# Blender 3.4's glTF importer still names numpy's removed `np.bool` alias.
if not hasattr(np, "bool") or np.bool is not bool:
    np.bool = bool


def args():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(argv) < 7:
        sys.stderr.write("usage: blender -b -P minimap-ground.py -- SCENE.json MODELS_DIR OUT.png "
                         "MINX MINZ SIZE PX [LEFT_OUT.glb ...]\n")
        sys.exit(2)
    return argv[0], argv[1], os.path.abspath(argv[2]), float(argv[3]), float(argv[4]), \
        float(argv[5]), int(argv[6]), set(argv[7:])


def without_comments(text):
    """Scene files allow // and /* */ comments outside strings."""
    out, i, in_string = [], 0, False
    while i < len(text):
        c = text[i]
        if in_string:
            out.append(c)
            if c == "\\":
                out.append(text[i + 1])
                i += 2
                continue
            if c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif text.startswith("//", i):
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        elif text.startswith("/*", i):
            i = text.index("*/", i) + 2
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


def placements(scene_file):
    """(file, node name, position, yaw degrees, scale) of every model piece the scene places."""
    with open(scene_file) as f:
        scene = json.loads(without_comments(f.read()))

    def walk(o, origin, turn, size):
        # The parent's placement applied to this object's: scale, then the turn about up (yaw
        # only, which is all the world's pieces use), then the offset.
        p = o.get("position", [0, 0, 0])
        local = [p[0] * size[0], p[1] * size[1], p[2] * size[2]]
        c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))
        at = [origin[0] + c * local[0] + s * local[2], origin[1] + local[1],
              origin[2] - s * local[0] + c * local[2]]
        yaw = turn + o.get("rotation", [0, 0, 0])[1]
        own = o.get("scale", [1, 1, 1])
        scale = [size[0] * own[0], size[1] * own[1], size[2] * own[2]]
        for comp in o.get("components", []):
            mesh = comp.get("mesh", "") if comp.get("type") == "MeshFilter" else ""
            if mesh.startswith("models/") and "#" in mesh:
                path, node = mesh[len("models/"):].split("#", 1)
                yield path, node, at, yaw, scale
        for child in o.get("children", []):
            yield from walk(child, at, yaw, scale)

    for o in scene["objects"]:
        yield from walk(o, [0, 0, 0], 0.0, [1, 1, 1])


def main():
    scene_file, models, out, min_x, min_z, size, px, left_out = args()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    wanted = [p for p in placements(scene_file) if p[0] not in left_out]
    # Each file once; its pieces by node name, hidden (the placed copies are what shows).
    pieces = {}
    for path in sorted({p[0] for p in wanted}):
        before = set(bpy.context.scene.objects)
        bpy.ops.import_scene.gltf(filepath=os.path.join(models, path))
        for o in set(bpy.context.scene.objects) - before:
            o.hide_render = True
            if o.type == "MESH":
                pieces[(path, o.name)] = o

    # The runtime mirrors glTF's x, and Blender's importer turns glTF (x, y, z) into (x, -z, y):
    # a scene point (x, y, z) lies at Blender (-x, -z, y), and a turn about the scene's up by
    # yaw degrees (clockwise from above) is one about Blender's z by -yaw.
    count = 0
    for path, name, (x, y, z), yaw, scale in wanted:
        piece = pieces.get((path, name))
        if piece is None:
            sys.stderr.write("minimap-ground: no %s in %s\n" % (name, path))
            sys.exit(1)
        copy = piece.copy()
        bpy.context.scene.collection.objects.link(copy)
        copy.parent = None
        copy.hide_render = False
        copy.location = (-x, -z, y)
        copy.rotation_mode = "XYZ"
        copy.rotation_euler = (0, 0, math.radians(-yaw))
        copy.scale = (scale[0], scale[2], scale[1])
        count += 1

    scene = bpy.context.scene
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.display.shading.light = "STUDIO"
    scene.display.shading.color_type = "TEXTURE"
    scene.display.shading.show_shadows = True
    scene.display.shading.show_cavity = False
    scene.display.shading.show_object_outline = False
    scene.render.film_transparent = False
    scene.world = bpy.data.worlds.new("Ground")
    scene.world.color = (0.2, 0.3, 0.18)
    scene.render.resolution_x = scene.render.resolution_y = px
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGB"
    scene.render.image_settings.color_depth = "8"
    scene.render.image_settings.compression = 100
    scene.render.filepath = out

    # Looking straight down from high over the square's centre, turned so that the scene's north
    # (Blender -y) is up and its east (Blender -x) is to the right.
    cam = bpy.data.objects.new("Above", bpy.data.cameras.new("Above"))
    scene.collection.objects.link(cam)
    scene.camera = cam
    cam.data.type = "ORTHO"
    cam.data.ortho_scale = size
    cam.data.clip_start = 1.0
    cam.data.clip_end = 1000.0
    cx, cz = min_x + size / 2, min_z + size / 2
    cam.location = (-cx, -cz, 500.0)
    cam.rotation_euler = (0, 0, math.pi)
    bpy.ops.render.render(write_still=True)
    print("minimap-ground: %d pieces, %s" % (count, out))


main()
