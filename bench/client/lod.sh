#!/usr/bin/env bash
# Levels of detail in the window's frame: the match at 1280x720 under Xvfb and Mesa's software
# renderer, at the middle quality level (0), three ways in one run:
#   - without level-of-detail groups: every group and its coarser renderers taken out, so the
#     finest models are drawn at any distance;
#   - with its groups and the project's limit for the level (maximum LOD 0): levels chosen by
#     distance;
#   - with its groups after the game's start-up has given the level its limit of 2 (as the
#     opening scene does): coarse models only.
# Each play runs FRAMES frames; the table takes the median of PLAYS plays of each, interleaved.
#
#   bench/client/lod.sh              # prints a Markdown table
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Without groups: no LODGroup, and no renderer that only a coarser level showed.
strip_groups='
def strip(o):
    coarse = set()
    for c in o.get("components", []):
        if c["type"] == "LODGroup":
            for lod in c["lods"][1:]:
                coarse |= {r["ref"].split("/")[-1] for r in lod["renderers"]}
            for r in c["lods"][0]["renderers"]:
                coarse.discard(r["ref"].split("/")[-1])
    o["components"] = [c for c in o.get("components", []) if c["type"] != "LODGroup"]
    keep = lambda child: child.get("name") not in coarse
    for child in o.get("children", []):
        strip(child)
        child["children"] = [g for g in child.get("children", []) if keep(g)]
    o["children"] = [c for c in o.get("children", []) if keep(c)]
for o in scene["objects"]:
    strip(o)'
startup='scene["objects"].append({"name": "Quality", "components": [{"type": "Lowest_Quality_At_Start"}]})'
match_variant NoGroups "$strip_groups"
match_variant Finest ''
match_variant Coarse "$startup"

for n in $(seq "$plays"); do
    play nogroups NoGroups "$n"
    play finest Finest "$n"
    play coarse Coarse "$n"
done

table "match, Mid" drawing "nogroups=without groups" "finest=groups, maximum LOD 0" \
    "coarse=groups, maximum LOD 2"
