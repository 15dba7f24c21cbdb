# The characters: Maria, Zain, Varuzur, Damien and the AI soldier, each a low-poly body dressed in
# its own clothes and colours on the shared skeleton, with every clip.
#   blender -b -P scripts/models/characters.py -- scenes/models/maria.glb
# The file's name picks the character (maria, zain, varuzur, damien, soldier; the soldier's file
# also holds its other uniforms, see SOLDIER_UNIFORMS).
#
# Each body part moves with exactly one bone (one joint per vertex); parts overlap at the joints
# so bends show no gaps. Materials: "Skin", "Hair", the clothes, and for the four heroes the glow
# material their template names ("MariaGlow", ...), emissive in the ability's colour. An empty
# "Grip.R" under the right hand is where a held gun goes (see humanoid.grip_socket).
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artlib  # noqa: E402
import clips  # noqa: E402
import humanoid  # noqa: E402
import palette as P  # noqa: E402
from artlib import material  # noqa: E402


def mat(name, srgb, **kw):
    if "emission" in kw and kw["emission"] is not None:
        kw["emission"] = P.lin(kw["emission"])
    return material(name, P.lin(srgb), **kw)


class Body:
    """The parts every character has, in proportions and materials of its own."""

    def __init__(self, m, width=1.0, chest=1.0, hips=1.0, limbs=1.0):
        self.m = m
        self.w, self.chest, self.hips, self.limbs = width, chest, hips, limbs

    def build(self, mb, look, far=False):
        """With `far`, the coarse body seen from afar: four-sided limbs, a rounder head of few
        faces, and none of the details (fingers, eyes, nose, ears, shoulder pads)."""
        w, L = self.w, self.limbs
        legs, arms = (4, 4) if far else (7, 6)
        top, bottom, skin, shoes = look["top"], look["bottom"], look["skin"], look["shoes"]
        sleeve = look.get("sleeve", top)
        forearm = look.get("forearm", sleeve)
        # Legs
        for side, x in (("L", 0.10), ("R", -0.10)):
            mb.prism((x, 0, 0.98), (x, 0, 0.50), 0.095 * L * self.hips, 0.07 * L, bottom,
                     "UpperLeg." + side, sides=legs)
            mb.prism((x, 0.005, 0.54), (x, 0.01, 0.11), 0.07 * L, 0.052 * L, bottom,
                     "LowerLeg." + side, sides=legs)
            mb.box((x, -0.035, 0.05), (0.11 * L, 0.27, 0.10), shoes, "Foot." + side,
                   top_scale=(0.9, 0.8))
        # Pelvis, belly, chest
        mb.box((0, 0, 0.98), (0.36 * w * self.hips, 0.21, 0.18), bottom, "Hips",
               top_scale=(0.95, 1.0))
        mb.box((0, 0, 1.16), (0.33 * w, 0.2, 0.24), look.get("belly", top), "Spine",
               top_scale=(1.08, 1.05))
        mb.box((0, 0, 1.365), (0.37 * w * self.chest, 0.22 * self.chest, 0.25), top, "Chest",
               top_scale=(1.12, 0.92))
        for side, s in (("L", 1), ("R", -1)):
            if not far:
                mb.box((s * 0.14 * w, 0, 1.43), (0.12 * w, 0.15, 0.09), sleeve,
                       "Shoulder." + side, top_scale=(0.8, 0.85))
            x0 = 0.19 + 0.02 * (w - 1)
            mb.prism((s * x0, 0, 1.46), (s * 0.22, 0, 1.11), 0.064 * L * w ** 0.5,
                     0.053 * L * w ** 0.5, sleeve, "UpperArm." + side, sides=arms)
            mb.prism((s * 0.22, 0, 1.15), (s * 0.24, 0, 0.885), 0.052 * L * w ** 0.5,
                     0.042 * L, forearm, "LowerArm." + side, sides=arms)
            hand = look.get("hands", skin)
            mb.box((s * 0.247, -0.005, 0.83), (0.05, 0.09, 0.11), hand, "Hand." + side,
                   top_scale=(1.0, 1.0))
            if far:
                continue
            mb.box((s * 0.235, -0.055, 0.845), (0.03, 0.03, 0.07), hand, "Hand." + side,
                   top_scale=(0.8, 0.8))
        # Neck and head
        mb.prism((0, 0.005, 1.43), (0, 0.005, 1.59), 0.052, 0.048, skin, "Neck",
                 sides=arms)
        if far:
            mb.ball((0, 0, 1.685), (0.098, 0.108, 0.125), skin, "Head", segments=6, rings=3)
            return
        mb.ball((0, 0, 1.685), (0.098, 0.108, 0.125), skin, "Head", segments=8, rings=6)
        eye = self.m["eye"]
        for s in (1, -1):
            mb.box((s * 0.038, -0.104, 1.695), (0.028, 0.012, 0.016), eye, "Head")
        mb.box((0, -0.112, 1.665), (0.022, 0.02, 0.04), skin, "Head", top_scale=(0.6, 0.4))
        for s in (1, -1):
            mb.box((s * 0.098, 0.0, 1.68), (0.02, 0.04, 0.06), skin, "Head")


def hair_cap(mb, m, back=0.03, up=0.015, scale=1.06):
    mb.ball((0, back, 1.69 + up), (0.098 * scale, 0.108 * scale, 0.125 * scale), m, "Head",
            segments=8, rings=6)


def maria(mb):
    m = {"eye": mat("Eye", P.EYE)}
    top = mat("MariaJacket", P.MARIA, roughness=0.7)
    look = {"top": top, "bottom": mat("Jeans", P.DENIM), "skin": mat("Skin", P.SKIN_LIGHT),
            "shoes": mat("Sneakers", P.OFF_WHITE), "belly": mat("Shirt", P.OFF_WHITE)}
    Body(m, width=0.86, chest=0.95, hips=1.08, limbs=0.9).build(mb, look)
    hair = mat("Hair", P.HAIR_BROWN)
    hair_cap(mb, hair, back=0.028, up=0.02, scale=1.07)
    # Ponytail, a fringe at the sides, a hair tie in her glow colour
    mb.prism((0, 0.11, 1.74), (0, 0.16, 1.42), 0.045, 0.02, hair, "Head", sides=5)
    mb.prism((0, 0.105, 1.745), (0, 0.118, 1.72), 0.05, 0.05, mat(
        "MariaGlow", (1, 1, 1), emission=P.MARIA_GLOW), "Head", sides=6)
    for s in (1, -1):
        mb.box((s * 0.09, 0.015, 1.64), (0.035, 0.09, 0.14), hair, "Head", top_scale=(1.0, 1.2))
    # Jacket collar and glowing stripes down the sleeves, the top's fuller front
    glow = mat("MariaGlow", (1, 1, 1))
    mb.box((0, 0.01, 1.475), (0.2, 0.17, 0.05), top, "Chest")
    mb.box((0, -0.09, 1.335), (0.25, 0.07, 0.13), top, "Chest", top_scale=(1.0, 0.6))
    for side, s in (("L", 1), ("R", -1)):
        mb.prism((s * 0.245, -0.02, 1.40), (s * 0.27, -0.015, 1.13), 0.012, 0.012, glow,
                 "UpperArm." + side, sides=4)
    mb.box((0, -0.1, 1.03), (0.05, 0.02, 0.04), glow, "Hips")


def zain(mb):
    m = {"eye": mat("Eye", P.EYE)}
    jacket = mat("ZainJacket", P.ZAIN)
    look = {"top": jacket, "bottom": mat("Cargo", P.KHAKI), "skin": mat("Skin", P.SKIN_BROWN),
            "shoes": mat("Boots", P.LEATHER), "belly": jacket,
            "hands": mat("Gloves", P.CHARCOAL)}
    Body(m, width=1.04, chest=1.04, limbs=1.0).build(mb, look)
    hair = mat("Hair", P.HAIR_BLACK)
    # Short beard and a cap with a visor
    mb.box((0, -0.07, 1.595), (0.15, 0.08, 0.07), hair, "Head", top_scale=(1.1, 1.2))
    mb.box((0, -0.095, 1.635), (0.09, 0.03, 0.022), hair, "Head")
    cap = mat("ZainCap", P.OLIVE_DARK)
    mb.ball((0, 0.01, 1.745), (0.108, 0.118, 0.085), cap, "Head", segments=8, rings=4)
    mb.box((0, -0.12, 1.755), (0.16, 0.09, 0.016), cap, "Head")
    # Cargo pockets, a chest pouch, and a glowing band on the left arm
    for side, s in (("L", 1), ("R", -1)):
        mb.box((s * 0.175, -0.01, 0.7), (0.04, 0.12, 0.14), mat("CargoPocket", P.KHAKI),
               "UpperLeg." + side)
    mb.box((0.07, -0.115, 1.34), (0.1, 0.04, 0.1), mat("Webbing", P.OLIVE_DARK), "Chest")
    mb.box((-0.07, -0.115, 1.34), (0.1, 0.04, 0.1), mat("Webbing", P.OLIVE_DARK), "Chest")
    mb.prism((0.205, 0, 1.33), (0.212, 0, 1.27), 0.064, 0.062,
             mat("ZainGlow", (1, 1, 1), emission=P.ZAIN_GLOW), "UpperArm.L", sides=6)


def varuzur(mb):
    m = {"eye": mat("Eye", P.EYE)}
    armour = mat("VaruzurArmour", P.VARUZUR, roughness=0.45, metallic=0.3)
    under = mat("VaruzurSuit", P.CHARCOAL)
    look = {"top": armour, "bottom": under, "skin": mat("Skin", P.SKIN_PALE),
            "shoes": mat("HeavyBoots", P.STEEL_BLUE), "belly": under, "sleeve": under,
            "forearm": armour, "hands": mat("Gloves", P.CHARCOAL)}
    Body(m, width=1.28, chest=1.2, hips=1.05, limbs=1.15).build(mb, look)
    glow = mat("VaruzurGlow", (1, 1, 1), emission=P.VARUZUR_GLOW)
    # Big shoulder plates, a belt, knee guards, a glowing core in the chest plate
    for side, s in (("L", 1), ("R", -1)):
        mb.box((s * 0.24, 0, 1.47), (0.2, 0.26, 0.11), armour, "Shoulder." + side,
               top_scale=(0.7, 0.8))
        mb.box((s * 0.1, -0.065, 0.5), (0.12, 0.06, 0.12), armour, "LowerLeg." + side)
    mb.box((0, 0, 1.05), (0.45, 0.23, 0.07), mat("Belt", P.STEEL_BLUE, metallic=0.5), "Hips")
    mb.box((0, -0.135, 1.37), (0.09, 0.03, 0.09), glow, "Chest")
    # Brows and a stubble line on a bald head
    for s in (1, -1):
        mb.box((s * 0.04, -0.101, 1.72), (0.05, 0.016, 0.011), mat("Brow", P.HAIR_BROWN), "Head",
               top_scale=(0.8, 1.0))
    mb.box((0, -0.07, 1.6), (0.14, 0.07, 0.03), mat("Stubble", (0.55, 0.45, 0.40)), "Head")


def damien(mb):
    m = {"eye": mat("Eye", P.EYE)}
    coat = mat("DamienCoat", P.DAMIEN)
    look = {"top": coat, "bottom": mat("Trousers", P.BLACK), "skin": mat("Skin", P.SKIN_TAN),
            "shoes": mat("Boots", P.BLACK), "belly": coat}
    Body(m, width=0.98, chest=1.0, limbs=1.0).build(mb, look)
    glow = mat("DamienGlow", (1, 1, 1), emission=P.DAMIEN_GLOW)
    hair = mat("Hair", P.HAIR_DARK)
    hair_cap(mb, hair, back=0.035, up=0.03, scale=1.05)
    mb.box((0, -0.06, 1.79), (0.17, 0.1, 0.05), hair, "Head", top_scale=(0.9, 0.9))
    # Dark glasses: two lenses on a bridge
    glasses = mat("Glasses", P.BLACK, roughness=0.2)
    for s in (1, -1):
        mb.box((s * 0.04, -0.106, 1.695), (0.055, 0.012, 0.032), glasses, "Head",
               top_scale=(1.1, 1.0))
    mb.box((0, -0.108, 1.703), (0.04, 0.01, 0.008), glasses, "Head")
    # The long coat: a skirt over each thigh down to the knee, a raised collar, glowing trim
    for side, s in (("L", 1), ("R", -1)):
        mb.box((s * 0.1, 0.005, 0.72), (0.2, 0.25, 0.52), coat, "UpperLeg." + side,
               top_scale=(0.95, 0.9))
        mb.box((s * 0.1, -0.127, 0.72), (0.02, 0.01, 0.5), glow, "UpperLeg." + side)
    mb.box((0, 0.02, 1.5), (0.24, 0.2, 0.1), coat, "Chest", top_scale=(1.1, 1.15))
    mb.box((0.04, -0.112, 1.3), (0.015, 0.01, 0.32), glow, "Chest")
    mb.box((0, 0, 1.02), (0.34, 0.22, 0.05), mat("Belt", P.LEATHER), "Hips")


# The soldier's uniforms: its mesh "Body" in olive and, on the same skin, "BodyDesert" and
# "BodyUrban", so that a squad is told apart at a glance: (uniform, vest, gear, skin).
SOLDIER_UNIFORMS = {
    "Body": ("", P.OLIVE, P.OLIVE_DARK, P.CHARCOAL, P.SKIN_TAN),
    "BodyDesert": ("Desert", (0.72, 0.62, 0.44), (0.52, 0.43, 0.29), (0.36, 0.29, 0.20),
                   P.SKIN_BROWN),
    "BodyUrban": ("Urban", (0.46, 0.48, 0.52), (0.20, 0.22, 0.26), P.BLACK, P.SKIN_LIGHT),
}


def soldier(mb, uniform_name="Body", far=False):
    """With `far`, the coarse soldier of the same look for a distant level of detail: the coarse
    body, the helmet, the vest and the pack."""
    suffix, cloth, vest_colour, gear_colour, skin = SOLDIER_UNIFORMS[uniform_name]
    m = {"eye": mat("Eye", P.EYE)}
    uniform = mat("Uniform" + suffix, cloth)
    look = {"top": uniform, "bottom": uniform, "skin": mat("Skin" + suffix, skin),
            "shoes": mat("Boots", P.BLACK), "hands": mat("Gloves", P.BLACK)}
    Body(m, width=1.08, chest=1.05, limbs=1.02).build(mb, look, far)
    vest = mat("Vest" + suffix, vest_colour)
    gear = mat("Gear" + suffix, gear_colour)
    if far:
        mb.ball((0, 0.01, 1.73), (0.118, 0.128, 0.1), vest, "Head", segments=6, rings=3)
        mb.box((0, 0, 1.33), (0.4, 0.26, 0.3), vest, "Chest", top_scale=(1.05, 1.0))
        mb.box((0, 0.17, 1.3), (0.28, 0.1, 0.3), gear, "Chest")
        return
    # Helmet, a face mask below the eyes, plate vest with pouches, knee pads, a small pack
    mb.ball((0, 0.01, 1.73), (0.118, 0.128, 0.1), vest, "Head", segments=8, rings=4)
    mb.box((0, 0.01, 1.7), (0.25, 0.27, 0.02), vest, "Head")
    mb.box((0, -0.06, 1.625), (0.19, 0.11, 0.08), gear, "Head", top_scale=(1.0, 1.1))
    mb.box((0, 0, 1.33), (0.4, 0.26, 0.3), vest, "Chest", top_scale=(1.05, 1.0))
    for x in (-0.1, 0.0, 0.1):
        mb.box((x, -0.14, 1.25), (0.08, 0.04, 0.1), gear, "Chest")
    mb.box((0, 0.17, 1.3), (0.28, 0.1, 0.3), gear, "Chest")
    for side, s in (("L", 1), ("R", -1)):
        mb.box((s * 0.1, -0.06, 0.5), (0.1, 0.05, 0.1), gear, "LowerLeg." + side)
    mb.box((0, 0, 1.04), (0.38, 0.23, 0.06), gear, "Hips")


LOOKS = {"maria": ("Maria", maria), "zain": ("Zain", zain), "varuzur": ("Varuzur", varuzur),
         "damien": ("Damien", damien), "soldier": ("Soldier", soldier)}


def build(key):
    """The armature with the dressed body skinned to it, and the character's clips."""
    name, dress = LOOKS[key]
    armature = humanoid.make_armature()
    mb = artlib.MeshBuilder()
    dress(mb)
    body = mb.build("Body")
    humanoid.skin(body, armature)
    if key == "soldier":
        # Each uniform also as "<name>Far", the coarse soldier for afar.
        for variant in SOLDIER_UNIFORMS:
            if variant != "Body":
                other = artlib.MeshBuilder()
                soldier(other, variant)
                humanoid.skin(other.build(variant), armature)
            far = artlib.MeshBuilder()
            soldier(far, variant, far=True)
            humanoid.skin(far.build(variant + "Far"), armature)
    humanoid.grip_socket(armature, lambda a: clips.pose_at(a, clips.aim, 0.0))
    ability = clips.ABILITY.get(name)
    clips.bake(armature, clips.COMMON + ([ability] if ability else []))
    return armature, body


def main():
    out = artlib.output_path()
    key = os.path.splitext(os.path.basename(out))[0].lower()
    if key not in LOOKS:
        sys.stderr.write("characters.py: no character named %r (one of %s)\n"
                         % (key, ", ".join(sorted(LOOKS))))
        sys.exit(2)
    artlib.reset_scene()
    build(key)
    artlib.export(out, animations=True)


if __name__ == "__main__":
    main()
