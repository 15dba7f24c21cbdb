# The one palette every model is painted from: muted, slightly warm colours that read well under
# the game's sun, with each character's signature colour (the colour of its template) kept
# saturated so the four stand apart. Values are sRGB as a designer picks them; `lin` turns them
# into the linear values materials take.


def lin(rgb):
    def one(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return tuple(one(c) for c in rgb)


# Skin tones
SKIN_LIGHT = (0.93, 0.76, 0.64)
SKIN_TAN = (0.80, 0.60, 0.45)
SKIN_BROWN = (0.55, 0.38, 0.26)
SKIN_PALE = (0.88, 0.78, 0.72)

# Hair
HAIR_DARK = (0.13, 0.09, 0.07)
HAIR_BROWN = (0.32, 0.19, 0.11)
HAIR_BLACK = (0.06, 0.06, 0.07)

# Cloth and gear
DENIM = (0.19, 0.24, 0.36)
KHAKI = (0.66, 0.58, 0.42)
CHARCOAL = (0.16, 0.16, 0.17)
OFF_WHITE = (0.90, 0.88, 0.84)
LEATHER = (0.36, 0.22, 0.13)
OLIVE = (0.34, 0.38, 0.22)
OLIVE_DARK = (0.22, 0.25, 0.15)
STEEL_BLUE = (0.42, 0.47, 0.55)
BLACK = (0.05, 0.05, 0.06)
EYE = (0.04, 0.04, 0.05)

# The characters' signature colours (their templates' body colours) and glows
MARIA = (0.85, 0.30, 0.45)
MARIA_GLOW = (1.0, 0.4, 0.7)
ZAIN = (0.25, 0.55, 0.30)
ZAIN_GLOW = (0.4, 1.0, 0.5)
VARUZUR = (0.20, 0.30, 0.70)
VARUZUR_GLOW = (0.3, 0.6, 1.0)
DAMIEN = (0.30, 0.28, 0.26)
DAMIEN_GLOW = (1.0, 0.6, 0.2)

# Guns
GUNMETAL = (0.17, 0.17, 0.19)
GUN_DARK = (0.08, 0.08, 0.09)
WOOD = (0.45, 0.26, 0.13)
WOOD_DARK = (0.30, 0.17, 0.09)
POLYMER_TAN = (0.60, 0.52, 0.38)
BRASS = (0.78, 0.62, 0.30)
FRAG_GREEN = (0.30, 0.40, 0.25)
SMOKE_GREY = (0.60, 0.60, 0.60)
MEDIC_WHITE = (0.92, 0.92, 0.90)
MEDIC_RED = (0.80, 0.12, 0.12)
GLASS_BLUE = (0.55, 0.75, 0.90)

# Car
CAR_RED = (0.72, 0.16, 0.12)
CAR_ROOF = (0.85, 0.84, 0.80)
TYRE = (0.07, 0.07, 0.07)
RIM = (0.62, 0.63, 0.65)
WINDOW = (0.10, 0.14, 0.18)
LAMP = (1.0, 0.95, 0.75)
TAIL_LAMP = (0.85, 0.10, 0.08)

# World
GRASS = (0.42, 0.58, 0.27)
GRASS_DARK = (0.33, 0.48, 0.21)
GRASS_FAR = (0.36, 0.55, 0.27)  # linear: the plain grass beyond the match's field
DIRT = (0.55, 0.42, 0.28)
ROAD = (0.30, 0.30, 0.31)
ROAD_LINE = (0.92, 0.86, 0.55)
BARK = (0.38, 0.26, 0.16)
LEAF = (0.30, 0.50, 0.20)
PINE = (0.18, 0.36, 0.20)
ROCK = (0.52, 0.51, 0.49)
CRATE = (0.62, 0.45, 0.26)
BARREL = (0.55, 0.18, 0.12)
BARREL_RIM = (0.30, 0.30, 0.32)
FENCE = (0.55, 0.40, 0.25)
PLASTER = (0.85, 0.80, 0.68)
BRICK = (0.62, 0.33, 0.24)
ROOF_RED = (0.55, 0.20, 0.15)
ROOF_GREY = (0.32, 0.33, 0.36)
DOOR = (0.40, 0.25, 0.14)
FRAME = (0.92, 0.92, 0.90)
CONCRETE = (0.60, 0.60, 0.58)
