#!/usr/bin/env bash
# Synthesises the match's feedback sounds into scenes/audio/ as short WAV files (22050 Hz, mono,
# 16-bit), each normalised. The files are committed; rerun this only to change them (it needs
# SoX: apt-get install sox). Noise is drawn in repeatable mode (-R), so a rerun changes no file.
#  - HitConfirm: a short bright tick when the player's shot lands; KillConfirm: two rising ticks
#    and a ring when it kills.
#  - Footstep1..4: soft thuds, one per step, each cut from another stretch of the same deep noise.
#  - Reload: two clicks, the magazine out and, 0.7 s later, in.
#  - PickUp: a short rising chirp over a click.
#  - ZoneWarning: a two-tone alarm, four times high-low.
#  - Explosion: a burst of deep, gritty noise with a long tail.
set -euo pipefail
cd "$(dirname "$0")/.."
out=scenes/audio
mkdir -p "$out"
format=(-r 22050 -c 1 -b 16)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tone FILE SECONDS FREQUENCY...: sine tones (or sweeps, "600-1400") mixed, with a quick attack
# and a fast decay.
tone() {
    local file=$1 seconds=$2
    shift 2
    local tones=()
    for f in "$@"; do tones+=(sine "$f"); done
    sox -R -n "${format[@]}" "$file" synth "$seconds" "${tones[@]}" remix - gain -3 \
        fade q 0.002 "$seconds" "$(echo "$seconds * 0.8" | bc -l)"
}

# click FILE HIGHPASS_HZ: a few milliseconds of bright noise, like metal on metal.
click() {
    sox -R -n "${format[@]}" "$1" synth 0.03 whitenoise gain -6 highpass "$2" fade q 0.001 0.03 0.028
}

# Hit and kill confirmation.
tone "$work/tick.wav" 0.05 2600 3900
sox -R "$work/tick.wav" "${format[@]}" "$out/HitConfirm.wav" norm -3
tone "$work/tick-low.wav" 0.05 2200 3300
tone "$work/tick-high.wav" 0.05 2900 4350
tone "$work/ring.wav" 0.25 2900 4350
sox -R "$work/tick-low.wav" "$work/tick-high.wav" "$work/ring.wav" "${format[@]}" \
    "$out/KillConfirm.wav" norm -2

# Footsteps: deep noise, low-passed, a soft attack and a quick fall. Four stretches of the same
# noise, so that no two steps sound alike.
sox -R -n "${format[@]}" "$work/ground.wav" synth 1 brownnoise gain -6 lowpass 450 lowpass 450
offsets=(0.05 0.3 0.55 0.8)
for i in 1 2 3 4; do
    sox -R "$work/ground.wav" "${format[@]}" "$out/Footstep$i.wav" \
        trim "${offsets[$((i - 1))]}" 0.14 fade q 0.008 0.14 0.11 norm -3
done

# Reload: out (the lower click) and in (the sharper one).
click "$work/out.wav" 1200
click "$work/in.wav" 2500
sox -R "$work/out.wav" "${format[@]}" "$work/out-padded.wav" pad 0 0.67
sox -R "$work/out-padded.wav" "$work/in.wav" "${format[@]}" "$out/Reload.wav" norm -3

# Pick-up: a click and a chirp rising over it.
click "$work/grab.wav" 1500
tone "$work/chirp.wav" 0.16 700-1500
sox -R -m "$work/grab.wav" "$work/chirp.wav" "${format[@]}" "$out/PickUp.wav" norm -3

# The zone's warning: a siren's two tones, a quarter second each, four times over, in soft
# square waves.
sox -R -n "${format[@]}" "$work/high.wav" synth 0.25 square 880 lowpass 2500 fade q 0.01 0.25 0.01
sox -R -n "${format[@]}" "$work/low.wav" synth 0.25 square 660 lowpass 2500 fade q 0.01 0.25 0.01
sox -R "$work/high.wav" "$work/low.wav" "$work/high.wav" "$work/low.wav" "$work/high.wav" \
    "$work/low.wav" "$work/high.wav" "$work/low.wav" "${format[@]}" "$out/ZoneWarning.wav" \
    gain -6 norm -3

# The explosion: deep noise, driven hard, dying away over two seconds.
sox -R -n "${format[@]}" "$out/Explosion.wav" synth 2 brownnoise gain -6 lowpass 700 overdrive 12 \
    lowpass 500 fade l 0.004 2 1.9 norm -1
