#!/usr/bin/env bash
# The same scenes, seed and input on two builds of tarvex (the host's and arm64 under qemu):
# dumps without physics must match bit for bit, a physics scene within a stated tolerance.
#     same_dumps.sh HOST_TARVEX OTHER_TARVEX DUMP_DIFF SOURCE_DIR
set -u
host=$1 other=$2 diff=$3 source=$4
source "$(dirname "$0")/../lib/testlib.sh"

loose=()  # --loose PATH T pairs for the next comparison
compare() {  # label, tolerance, tarvex run arguments...
    local label=$1 tolerance=$2
    shift 2
    for side in host other; do
        local tarvex=$host
        [ $side = other ] && tarvex=$other
        if ! "$tarvex" run "$@" --data-dir "$work/data-$side" --dump "$work/$label-$side.jsonl" \
            --log "$work/$label-$side.log" >"$work/out" 2>&1; then
            fail "$label on $side: $(head -c 300 "$work/out")"
            return
        fi
    done
    if ! "$diff" "$work/$label-host.jsonl" "$work/$label-other.jsonl" --tolerance "$tolerance" \
        "${loose[@]}"; then
        fail "$label: the dumps differ"
    fi
    if [ "$tolerance" = 0 ] && ! cmp -s "$work/$label-host.log" "$work/$label-other.log"; then
        fail "$label: the logs differ"
    fi
}

# The match: zone cycle, health, presentation, and the characters standing on the ground (their
# controllers' moves go through Bullet's sweeps, which may round the last bit differently).
# The parked cars rest on their springs (Bullet's raycast wheels), which settle a millimetre
# apart on the two architectures; they and the lines drawn to them are held to 0.002.
loose=(--loose "Car 1" 0.002 --loose "Car 2" 0.002 --loose "Car 3" 0.002
    --loose "Varuzur/VehicleLines" 0.002)
compare match 0.00001 mobileXXX --scenes "$source/scenes" --seconds 240 --seed 11 \
    --dump-at 10,30,60,120,200
loose=()
# Bodies in contact. Debian's Bullet is built with the platform's own floating-point code
# (fused multiply-add on arm64), so contact solutions drift apart slowly: a few millionths after
# a second, about 0.03 after five seconds of tumbling.
compare tumble 0.05 "$source/tests/arch/Tumble.json" --seconds 5 --seed 3 --dump-at 1,2,3,4

finish
