#!/usr/bin/env bash
# Draws the match's on-screen button icons, crosshair and joystick into scenes/sprites/ui/ as
# PNG files with transparency. The files are committed; rerun this only to change them
# (it needs ImageMagick: apt-get install imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."
out=scenes/sprites/ui
mkdir -p "$out"
im=/usr/bin/convert
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

button() {  # name label
    "$im" -size 128x128 xc:none \
        -fill 'rgba(20,24,32,0.55)' -stroke 'rgba(255,255,255,0.9)' -strokewidth 5 \
        -draw 'circle 64,64 64,6' \
        -stroke none -fill white -font "$font" -pointsize "$3" -gravity center -annotate +0+0 "$2" \
        "$out/$1.png"
}

button run RUN 30
button fire FIRE 30
button aim AIM 32
button reload RELOAD 22
button pickup 'PICK UP' 20
button jump JUMP 28
button crouch CROUCH 20
button slide SLIDE 26
button smoke SMOKE 22
button frag FRAG 30

# The crosshair: four short bars around an open centre.
"$im" -size 64x64 xc:none -fill white -stroke 'rgba(0,0,0,0.6)' -strokewidth 1 \
    -draw 'rectangle 30,6 33,24' -draw 'rectangle 30,40 33,58' \
    -draw 'rectangle 6,30 24,33' -draw 'rectangle 40,30 58,33' \
    "$out/crosshair.png"

# The joystick's pad, a ring, and its knob, which follows the stick.
"$im" -size 256x256 xc:none \
    -fill 'rgba(20,24,32,0.35)' -stroke 'rgba(255,255,255,0.8)' -strokewidth 6 \
    -draw 'circle 128,128 128,8' \
    "$out/joystick.png"
"$im" -size 128x128 xc:none \
    -fill 'rgba(255,255,255,0.6)' -stroke 'rgba(255,255,255,0.9)' -strokewidth 3 \
    -draw 'circle 64,64 64,6' \
    "$out/joystick-knob.png"

# The ability button: its face, the recharge fill, the icon, the ready glow and the lock.
"$im" -size 128x128 xc:none -fill 'rgba(20,24,32,0.6)' -stroke 'rgba(255,255,255,0.9)' \
    -strokewidth 5 -draw 'circle 64,64 64,6' "$out/ability.png"
"$im" -size 128x128 xc:none -fill white -draw 'circle 64,64 64,10' "$out/ability-fill.png"
"$im" -size 128x128 xc:none -fill white -stroke 'rgba(0,0,0,0.5)' -strokewidth 2 \
    -draw 'polygon 64,10 78,48 118,50 86,74 98,114 64,90 30,114 42,74 10,50 50,48' \
    "$out/ability-icon.png"
"$im" -size 160x160 xc:none -fill none -stroke 'rgba(255,220,80,0.95)' -strokewidth 10 \
    -draw 'circle 80,80 80,10' -blur 0x3 "$out/ability-ready.png"
"$im" -size 64x64 xc:none -fill none -stroke white -strokewidth 6 -draw 'arc 18,6 46,38 180,360' \
    -stroke none -fill white -draw 'roundrectangle 12,26 52,58 6,6' \
    -fill 'rgba(20,24,32,1)' -draw 'circle 32,40 32,35' -draw 'rectangle 30,40 34,50' \
    "$out/lock.png"

# The hit marker over the crosshair: four short diagonal strokes around the centre (tinted white
# for a hit, red for a kill).
"$im" -size 64x64 xc:none -stroke white -strokewidth 4 \
    -draw 'line 12,12 24,24' -draw 'line 52,12 40,24' \
    -draw 'line 12,52 24,40' -draw 'line 52,52 40,40' \
    "$out/hit-marker.png"

# The screen's red edge at low health: clear in the middle, red towards the borders.
"$im" -size 256x144 radial-gradient:'rgba(255,255,255,0)-rgba(255,255,255,1)' \
    -channel A -evaluate pow 2.2 +channel -fill 'rgb(200,0,0)' -colorize 100 \
    "$out/low-health-edge.png"

# The minimap's circles (a ring, tinted per circle) and its dots (the player, the pointer to the
# safe circle).
"$im" -size 256x256 xc:none -fill none -stroke white -strokewidth 6 -draw 'circle 128,128 128,6' \
    "$out/ring.png"
"$im" -size 32x32 xc:none -fill white -stroke 'rgba(0,0,0,0.7)' -strokewidth 2 \
    -draw 'circle 16,16 16,4' "$out/dot.png"

# The damage direction arc: a short stretch of a wide ring, bulging outwards (up), that fades
# towards its ends (tinted red in the HUD).
"$im" -size 256x64 xc:none -fill none -stroke white -strokewidth 12 \
    -draw 'circle 128,296 128,18' -blur 0x2 \
    \( -size 64x128 gradient:white-black -rotate 90 \( +clone -flop \) +append \
       -resize 256x64! -evaluate pow 0.6 -alpha copy \) \
    -compose DstIn -composite "$out/damage-arc.png"
