# Shared helpers of the model scripts: an empty scene, the output path from the command line,
# materials, a small mesh builder of low-poly primitives, and the glTF export with the settings
# every file is written with.
#
# Blender's frame: Z up, a model's front towards -Y, its left side towards +X. The exporter turns
# that into glTF's +Y up with the front towards +Z.
import math
import os
import sys

import bpy
from mathutils import Matrix, Vector


def output_path():
    """The OUT of `blender -b -P script.py -- OUT`."""
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(argv) != 1:
        sys.stderr.write("usage: blender -b -P %s -- OUT.glb\n" % sys.argv[-1])
        sys.exit(2)
    return os.path.abspath(argv[0])


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = 30
    scene.frame_start = 0
    scene.frame_end = 0
    return scene


_materials = {}


def material(name, color, roughness=0.8, metallic=0.0, emission=None, alpha=1.0):
    """A metallic-roughness material; `color` is linear RGB. Made once per name."""
    if name in _materials:
        return _materials[name]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (color[0], color[1], color[2], 1.0)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    # The exporter writes specular and IOR extensions for anything but these values.
    bsdf.inputs["Specular"].default_value = 0.5
    bsdf.inputs["IOR"].default_value = 1.5
    if emission is not None:
        bsdf.inputs["Emission"].default_value = (emission[0], emission[1], emission[2], 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    if alpha < 1.0:
        bsdf.inputs["Alpha"].default_value = alpha
        m.blend_method = "BLEND"
    m.diffuse_color = (color[0], color[1], color[2], alpha)
    m.use_backface_culling = alpha >= 1.0
    _materials[name] = m
    return m


def textured_material(name, image, roughness=0.9):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nodes = m.node_tree.nodes
    bsdf = nodes["Principled BSDF"]
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Specular"].default_value = 0.5
    bsdf.inputs["IOR"].default_value = 1.5
    tex = nodes.new("ShaderNodeTexImage")
    tex.image = image
    tex.interpolation = "Linear"
    m.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    m.use_backface_culling = True
    return m


def _basis(axis):
    """Two unit vectors across `axis`, chosen the same way every time."""
    a = axis.normalized()
    ref = Vector((0, 0, 1)) if abs(a.z) < 0.9 else Vector((1, 0, 0))
    u = a.cross(ref).normalized()
    v = a.cross(u).normalized()
    return u, v


class MeshBuilder:
    """Collects faces of low-poly parts; each part has a material and, for skinned meshes, the
    one bone that moves it."""

    def __init__(self):
        self.verts = []
        self.faces = []
        self.face_mats = []
        self.vert_groups = []
        self.mats = []
        self.uvs = None

    def _mat_index(self, mat):
        if mat not in self.mats:
            self.mats.append(mat)
        return self.mats.index(mat)

    def add(self, verts, faces, mat, group=None, xform=None):
        base = len(self.verts)
        for v in verts:
            v = Vector(v)
            if xform is not None:
                v = xform @ v
            self.verts.append((round(v.x, 5), round(v.y, 5), round(v.z, 5)))
            self.vert_groups.append(group)
        mi = self._mat_index(mat)
        for f in faces:
            self.faces.append(tuple(base + i for i in f))
            self.face_mats.append(mi)

    BOX_SIDES = ("-z", "+z", "-y", "+x", "+y", "-x")

    def box(self, center, size, mat, group=None, top_scale=(1.0, 1.0), xform=None, sides=None):
        """A box, or with `top_scale` a frustum narrowing (or widening) towards +Z; `sides`, if
        given, names the faces to keep (of BOX_SIDES), so that a part set against another leaves
        out the faces nobody sees."""
        cx, cy, cz = center
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        tx, ty = hx * top_scale[0], hy * top_scale[1]
        v = [(cx - hx, cy - hy, cz - hz), (cx + hx, cy - hy, cz - hz),
             (cx + hx, cy + hy, cz - hz), (cx - hx, cy + hy, cz - hz),
             (cx - tx, cy - ty, cz + hz), (cx + tx, cy - ty, cz + hz),
             (cx + tx, cy + ty, cz + hz), (cx - tx, cy + ty, cz + hz)]
        f = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        if sides is not None:
            unknown = set(sides) - set(self.BOX_SIDES)
            if unknown:
                raise ValueError("box sides %s: not among %s" % (sorted(unknown), self.BOX_SIDES))
            f = [q for q, name in zip(f, self.BOX_SIDES) if name in sides]
        self.add(v, f, mat, group, xform)

    def prism(self, a, b, ra, rb, mat, group=None, sides=6, caps=True, squash=1.0,
              xform=None, phase=0.5):
        """A low-poly cylinder (or cone) from point a (radius ra) to b (radius rb); `squash`
        flattens it across its second cross axis."""
        a, b = Vector(a), Vector(b)
        u, v = _basis(b - a)
        verts = []
        for end, r in ((a, ra), (b, rb)):
            for i in range(sides):
                t = 2 * math.pi * (i + phase) / sides
                verts.append(end + u * (r * math.cos(t)) + v * (r * squash * math.sin(t)))
        faces = [(i, (i + 1) % sides, sides + (i + 1) % sides, sides + i) for i in range(sides)]
        if caps:
            faces.append(tuple(reversed(range(sides))))
            faces.append(tuple(sides + i for i in range(sides)))
        self.add(verts, faces, mat, group, xform)

    def ball(self, center, radii, mat, group=None, segments=8, rings=5, xform=None):
        """A low-poly ellipsoid."""
        cx, cy, cz = center
        verts = [(cx, cy, cz - radii[2])]
        for r in range(1, rings):
            phi = math.pi * r / rings - math.pi / 2
            for s in range(segments):
                th = 2 * math.pi * (s + 0.5) / segments
                verts.append((cx + radii[0] * math.cos(phi) * math.cos(th),
                              cy + radii[1] * math.cos(phi) * math.sin(th),
                              cz + radii[2] * math.sin(phi)))
        verts.append((cx, cy, cz + radii[2]))
        top = len(verts) - 1
        faces = []
        for s in range(segments):
            faces.append((0, 1 + (s + 1) % segments, 1 + s))
        for r in range(rings - 2):
            o0, o1 = 1 + r * segments, 1 + (r + 1) * segments
            for s in range(segments):
                s1 = (s + 1) % segments
                faces.append((o0 + s, o0 + s1, o1 + s1, o1 + s))
        last = 1 + (rings - 2) * segments
        for s in range(segments):
            faces.append((last + s, last + (s + 1) % segments, top))
        self.add(verts, faces, mat, group, xform)

    def extrude_x(self, profile, x0, x1, mat, group=None):
        """A prism from a side profile of (y, z) points (any winding, convex or not) extruded
        along X from x0 to x1."""
        pairs = zip(profile, list(profile[1:]) + list(profile[:1]))
        area = sum(y0 * z1 - y1 * z0 for (y0, z0), (y1, z1) in pairs)
        # Made to run clockwise seen from +X (Y to the right, Z up): in that order a face
        # looks towards -X, the x0 end's cap; the x1 end's cap takes the reverse
        prof = list(profile) if area < 0 else list(reversed(profile))
        n = len(prof)
        verts = [(x0, y, z) for y, z in prof] + [(x1, y, z) for y, z in prof]
        faces = [tuple(range(n)), tuple(n + i for i in reversed(range(n)))]
        faces += [(i, n + i, n + (i + 1) % n, (i + 1) % n) for i in range(n)]
        self.add(verts, faces, mat, group)

    def build(self, name):
        mesh = bpy.data.meshes.new(name)
        mesh.from_pydata(self.verts, [], self.faces)
        for m in self.mats:
            mesh.materials.append(m)
        for poly, mi in zip(mesh.polygons, self.face_mats):
            poly.material_index = mi
            poly.use_smooth = False
        if self.uvs is not None:
            # self.uvs(position, material): each face's corners mapped by its own material's rule
            layer = mesh.uv_layers.new(name="UVMap")
            for poly in mesh.polygons:
                mat = self.mats[self.face_mats[poly.index]]
                for li in poly.loop_indices:
                    layer.data[li].uv = self.uvs(self.verts[mesh.loops[li].vertex_index], mat)
        mesh.validate()
        mesh.update()
        obj = bpy.data.objects.new(name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        groups = {}
        for i, g in enumerate(self.vert_groups):
            if g is None:
                continue
            if g not in groups:
                groups[g] = obj.vertex_groups.new(name=g)
            groups[g].add([i], 1.0, "REPLACE")
        return obj


def empty(name, location, parent=None):
    obj = bpy.data.objects.new(name, None)
    obj.empty_display_size = 0.05
    bpy.context.scene.collection.objects.link(obj)
    if parent is not None:
        obj.parent = parent
    obj.location = location
    return obj


def rot(x=0.0, y=0.0, z=0.0):
    """A rotation matrix (4x4) from Euler degrees, X first."""
    from mathutils import Euler
    return Euler((math.radians(x), math.radians(y), math.radians(z)), "XYZ").to_matrix().to_4x4()


def move(x=0.0, y=0.0, z=0.0):
    return Matrix.Translation((x, y, z))


def _strip_suffixes(path, names):
    """Blender keeps object names unique ("Muzzle", "Muzzle.001", ...); in the file, nodes that
    share a name under different parents are fine, so the listed names lose the suffix."""
    import json
    import re
    import struct
    with open(path, "rb") as f:
        data = f.read()
    jlen = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + jlen].decode("utf-8"))
    for node in doc.get("nodes", []):
        base = re.sub(r"\.\d{3}$", "", node.get("name", ""))
        if base in names:
            node["name"] = base
    text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
    text += b" " * (-len(text) % 4)
    rest = data[20 + jlen:]
    out = struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(text) + len(rest))
    out += struct.pack("<I4s", len(text), b"JSON") + text + rest
    with open(path, "wb") as f:
        f.write(out)


def export(path, animations=False, shared_names=()):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format="GLB",
        export_yup=True,
        export_apply=False,
        export_texcoords=True,
        export_normals=True,
        export_tangents=False,
        export_colors=True,
        export_materials="EXPORT",
        export_image_format="AUTO",
        export_cameras=False,
        export_lights=False,
        export_extras=False,
        export_animations=animations,
        export_frame_range=False,
        export_force_sampling=True,
        export_frame_step=1,
        export_nla_strips=True,
        export_def_bones=False,
        export_optimize_animation_size=True,
        export_reset_pose_bones=True,
        export_current_frame=False,
        export_skins=True,
        export_all_influences=False,
        export_morph=False,
    )
    if shared_names:
        _strip_suffixes(path, set(shared_names))
