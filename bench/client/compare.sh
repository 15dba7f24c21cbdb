#!/usr/bin/env bash
# Two builds of the window side by side: the match at 1280x720 at the game's default level (Mid)
# under Xvfb, played by this build and by BASE (another build's tarvex, e.g. main's before a
# change), interleaved play by play (in turn first and second, so that neither always follows the
# other) so that both see the same machine. The table's last column is each build's frame time
# over BASE's.
#
#   BASE=/path/to/other/tarvex bench/client/compare.sh
set -euo pipefail
: "${BASE:?set BASE to the tarvex binary to compare with}"
source "$(dirname "$0")/common.sh"
this=$tarvex
match_variant BenchMatch '
scene["objects"].append({"name": "Start", "components": [{"type": "Lowest_Quality_At_Start"}]})
scene["objects"].append({"name": "Graphics", "components": [{"type": "SettingManagerTemporary"}]})'
echo '[{"at": 0.05, "call": "Graphics", "component": "SettingManagerTemporary", "method": "SetMid"}]' \
    >"$work/Mid.json"

for n in $(seq "$plays"); do
    if ((n % 2)); then
        tarvex=$BASE play base BenchMatch "$n" --input "$work/Mid.json"
        tarvex=$this play this BenchMatch "$n" --input "$work/Mid.json"
    else
        tarvex=$this play this BenchMatch "$n" --input "$work/Mid.json"
        tarvex=$BASE play base BenchMatch "$n" --input "$work/Mid.json"
    fi
done

table build frame "base=BASE" "this=this build"
