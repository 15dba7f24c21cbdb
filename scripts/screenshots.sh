#!/usr/bin/env bash
# The README's screenshots, taken in the window under a virtual display (Xvfb): the login screen
# (the opening scene once its loading bar has filled), the match (its first view, the character
# holding the AK-47 at its hip), a fight in it (the skirmish test's input: a gun picked up and
# fired at the sentry, a shot of the burst leaving the raised rifle), a hit marked on the crosshair at low
# health (the same shots with health set to 14), the minimap with the player caught outside
# the circle (the end screen's run without its health change), its end screen (a short skirmish, then
# the player left with 3 health for the zone to catch, the clock sped up), the menu, and the
# tutorial's closing subtitle (its road played from the menu with the tutorial test's scripted
# input) and the inspector over the match with the zone selected. Rerun after changing what
# they show:
#
#   scripts/screenshots.sh            # writes docs/screenshots/*.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tarvex=${TARVEX:-$root/build/tarvex}
out=$root/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

shot() {  # file frames [play options]
    local file=$1 frames=$2
    shift 2
    # A fresh data directory each time: no stored sign-in skips the login form.
    xvfb-run -a -s "-screen 0 1280x720x24" "$tarvex" play --frames "$frames" --size 1280x720 \
        --seed 1 --data-dir "$work/data-$file" --screenshot "$out/$file" "$@"
    echo "wrote docs/screenshots/$file"
}
shot login.png 360
shot match.png 300 --scene mobileXXX --input "$root/scripts/match-input.json"
shot fight.png 369 --scene mobileXXX --input "$root/tests/characters/skirmish.json"
shot hit-marker.png 368 --scene mobileXXX --character zain --input "$root/scripts/hit-marker-input.json"
shot minimap.png 880 --scene mobileXXX --character zain --input "$root/scripts/minimap-input.json"
shot end-screen.png 1100 --scene mobileXXX --character zain --input "$root/scripts/end-screen-input.json"
shot menu.png 120 --scene SchoolSceneMenu
shot tutorial.png 3100 --scene SchoolSceneMenu --input "$root/tests/tutorial/road.json"
# F1, then a click on the zone's row in the hierarchy, clicks that fold its first three
# components and one that opens its size curve's keys (window pixels from the bottom-left).
cat >"$work/inspect.json" <<'EOF'
[{"frame": 2, "key": "F1", "down": true}, {"frame": 3, "key": "F1", "down": false},
 {"frame": 5, "pointer": "move", "x": 70, "y": 545},
 {"frame": 6, "pointer": "down", "x": 70, "y": 545}, {"frame": 7, "pointer": "up", "x": 70, "y": 545},
 {"frame": 9, "pointer": "move", "x": 1100, "y": 650},
 {"frame": 10, "pointer": "down", "x": 1100, "y": 650}, {"frame": 11, "pointer": "up", "x": 1100, "y": 650},
 {"frame": 13, "pointer": "move", "x": 1100, "y": 627},
 {"frame": 14, "pointer": "down", "x": 1100, "y": 627}, {"frame": 15, "pointer": "up", "x": 1100, "y": 627},
 {"frame": 17, "pointer": "move", "x": 1100, "y": 603},
 {"frame": 18, "pointer": "down", "x": 1100, "y": 603}, {"frame": 19, "pointer": "up", "x": 1100, "y": 603},
 {"frame": 21, "pointer": "move", "x": 1000, "y": 354},
 {"frame": 22, "pointer": "down", "x": 1000, "y": 354}, {"frame": 23, "pointer": "up", "x": 1000, "y": 354}]
EOF
shot inspector.png 300 --scene mobileXXX --input "$work/inspect.json"
