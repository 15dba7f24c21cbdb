#!/usr/bin/env bash
# Synthesises the guns' shot sounds into scenes/audio/ as short WAV files (22050 Hz, mono,
# 16-bit): a burst of noise with a fast decay. The files are committed; rerun this only to
# change them (it needs SoX: apt-get install sox).
set -euo pipefail
cd "$(dirname "$0")/.."
out=scenes/audio
mkdir -p "$out"
format=(-r 22050 -c 1 -b 16)

# shot NAME SECONDS LOWPASS_HZ HIGHPASS_HZ: the noise, filtered, fading away logarithmically,
# normalised to -1 dB. The same noise every run (-R), so a rerun changes no file.
shot() {
    sox -R -n "${format[@]}" "$out/$1.wav" synth "$2" whitenoise gain -6 \
        highpass "$4" lowpass "$3" fade l 0 "$2" "$2" norm -1
}

# Rifles and the AI's guns: a deeper, longer crack.
shot RifleShot 0.25 2500 60
# Pistols: shorter and brighter.
shot PistolShot 0.18 5000 300
