#!/usr/bin/env bash
# Synthesises the cars' looping sounds into scenes/audio/ as WAV files (22050 Hz, mono, 16-bit).
# The files are committed; rerun this only to change them (it needs SoX: apt-get install sox).
#  - CarEngine: a 2-second loop of an idling engine's note (a 55 Hz sawtooth and its fifth,
#    low-passed, with a slow throb); the car controller raises its pitch with the revs.
#  - CarSkid: a 1-second loop of a tyre's squeal (band-passed noise over a wavering tone).
set -euo pipefail
cd "$(dirname "$0")/.."
out=scenes/audio
mkdir -p "$out"
format=(-r 22050 -c 1 -b 16)

# Whole cycles of every tone in the loop's length, so that the loop joins without a click.
sox -R -n "${format[@]}" "$out/CarEngine.wav" synth 2 sawtooth 55 sawtooth 82.5 \
    sine 110 remix - lowpass 900 tremolo 10 30 norm -3
sox -R -n "${format[@]}" "$out/CarSkid.wav" synth 1 whitenoise sine 1800 remix - \
    bandpass 2000 600 tremolo 12 40 norm -4
