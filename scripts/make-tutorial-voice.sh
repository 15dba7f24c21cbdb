#!/usr/bin/env bash
# Speaks the tutorial's sixteen lines into scenes/audio/tutorial/ as WAV files (16 kHz, mono,
# 16-bit) with a speech synthesiser. The files are committed and scenes/tutorial.json names them
# by index (the tutorial's `allclips`); rerun this only to change them. It needs espeak-ng and
# SoX (apt-get install espeak-ng sox); building and testing need neither.
#
# Each line is spoken as a player hears it; the subtitle the tutorial shows beside it is
# written in the scene's code, not here.
set -euo pipefail
cd "$(dirname "$0")/.."
out=scenes/audio/tutorial
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# line INDEX NAME TEXT: the synthesiser's voice at a calm pace, trimmed of the silence at its
# ends, normalised to -1 dB; the same file every run (-R: no random dither).
line() {
    espeak-ng -v en-gb -s 150 -w "$work/raw.wav" "$3"
    sox -R "$work/raw.wav" -r 16000 -c 1 -b 16 "$out/$1-$2.wav" \
        silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse pad 0 0.15 norm -1
}

line 00 ready "Get ready."
line 01 welldone "Well done."
line 02 congratulations "Congratulations! You have completed the first step of a great journey of your life. Tarvex is coming soon on your devices. Wait, and stay humble for more and more surprises!"
line 03 keepmoving "Keep moving."
line 04 weapon "There is a weapon ahead. Walk up to it and pick it up."
line 05 cover "Stay in cover."
line 06 slide "Do a slide run. Press run, then slide."
line 07 chance "This is your chance to show your tactical and fighting skills, but first you will have to learn."
line 08 ability "Use your ability. Aim at the glowing target."
line 09 goodshot "Good shot."
line 10 welcome "Welcome to Tarvex!"
line 11 collect "Jump over the walls and collect a weapon."
line 12 health "Watch your health."
line 13 enemies "Look for enemies, and take them down."
line 14 almost "Almost there."
line 15 move "Press continue, then push the joystick to the right to move."
