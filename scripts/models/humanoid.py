# The humanoid skeleton every character shares, and the body-part layout the characters dress.
#
# The skeleton stands 1.8 m tall with its feet on the origin, facing -Y (glTF +Z), arms hanging
# slightly out from the sides. Bones of the left side (.L) lie at +X. Every character uses exactly
# these bones at exactly these places, so one clip poses any of them.
import bpy
from mathutils import Matrix, Vector

# name: (head, tail, parent)
BONES = [
    ("Hips", (0, 0, 0.95), (0, 0, 1.05), None),
    ("Spine", (0, 0, 1.05), (0, 0, 1.25), "Hips"),
    ("Chest", (0, 0, 1.25), (0, 0, 1.45), "Spine"),
    ("Neck", (0, 0, 1.45), (0, 0, 1.56), "Chest"),
    ("Head", (0, 0, 1.56), (0, 0, 1.80), "Neck"),
    ("Shoulder.L", (0.03, 0, 1.41), (0.17, 0, 1.41), "Chest"),
    ("UpperArm.L", (0.19, 0, 1.41), (0.22, 0, 1.13), "Shoulder.L"),
    ("LowerArm.L", (0.22, 0, 1.13), (0.24, 0, 0.88), "UpperArm.L"),
    ("Hand.L", (0.24, 0, 0.88), (0.25, 0, 0.78), "LowerArm.L"),
    ("Shoulder.R", (-0.03, 0, 1.41), (-0.17, 0, 1.41), "Chest"),
    ("UpperArm.R", (-0.19, 0, 1.41), (-0.22, 0, 1.13), "Shoulder.R"),
    ("LowerArm.R", (-0.22, 0, 1.13), (-0.24, 0, 0.88), "UpperArm.R"),
    ("Hand.R", (-0.24, 0, 0.88), (-0.25, 0, 0.78), "LowerArm.R"),
    ("UpperLeg.L", (0.10, 0, 0.93), (0.10, 0, 0.51), "Hips"),
    ("LowerLeg.L", (0.10, 0, 0.51), (0.10, 0, 0.09), "UpperLeg.L"),
    ("Foot.L", (0.10, 0, 0.09), (0.10, -0.13, 0.02), "LowerLeg.L"),
    ("UpperLeg.R", (-0.10, 0, 0.93), (-0.10, 0, 0.51), "Hips"),
    ("LowerLeg.R", (-0.10, 0, 0.51), (-0.10, 0, 0.09), "UpperLeg.R"),
    ("Foot.R", (-0.10, 0, 0.09), (-0.10, -0.13, 0.02), "LowerLeg.R"),
]

BONE_NAMES = [b[0] for b in BONES]
HEAD = {b[0]: Vector(b[1]) for b in BONES}
TAIL = {b[0]: Vector(b[2]) for b in BONES}


def make_armature():
    arm = bpy.data.armatures.new("Armature")
    obj = bpy.data.objects.new("Armature", arm)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bpy.ops.object.mode_set(mode="EDIT")
    made = {}
    for name, head, tail, parent in BONES:
        b = arm.edit_bones.new(name)
        b.head = head
        b.tail = tail
        # Rolls chosen so every bone's local X axis is the body's left-right axis: a bend about
        # local X is a bend forwards or backwards.
        b.align_roll(Vector((0, -1, 0)) if abs(Vector(tail).z - Vector(head).z) > 0.05
                     else Vector((0, 0, 1)))
        if parent:
            b.parent = made[parent]
            b.use_connect = False
        made[name] = b
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in obj.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return obj


def skin(body, armature):
    """Parents the body to the armature with an armature modifier; its vertex groups (one bone
    each) are the weights."""
    body.parent = armature
    mod = body.modifiers.new("Armature", "ARMATURE")
    mod.object = armature
    return body


def grip_socket(armature, aim_pose):
    """An empty "Grip.R" under Hand.R where a held gun's node goes with no offset of its own: in
    the aiming pose it sits in the palm with its axes the body's (forwards, up), so a gun whose
    origin is its grip and whose barrel is its forward axis points where the character aims;
    in every other pose it follows the hand."""
    aim_pose(armature)
    bpy.context.view_layer.update()
    hand = armature.matrix_world @ armature.pose.bones["Hand.R"].matrix
    palm = hand @ Vector((0.0, 0.05, 0.0))
    grip = bpy.data.objects.new("Grip.R", None)
    grip.empty_display_size = 0.05
    bpy.context.scene.collection.objects.link(grip)
    grip.parent = armature
    grip.parent_type = "BONE"
    grip.parent_bone = "Hand.R"
    bpy.context.view_layer.update()
    grip.matrix_world = Matrix.Translation(palm)
    for pb in armature.pose.bones:
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)
    bpy.context.view_layer.update()
    return grip
