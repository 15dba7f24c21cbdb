#!/usr/bin/env bash
# Makes every model of scenes/models/ from the scripts beside this one (Blender, run headless).
#   scripts/models/make-all.sh [OUTDIR]        (default: scenes/models)
# The same scripts give the same bytes on every run with the same Blender.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../scenes/models}
mkdir -p "$out"
blender=${BLENDER:-blender}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {
    local script=$1 file=$2
    echo "make-all: $file"
    # A script that fails makes Blender exit with 1 (--python-exit-code); its traceback is in the log
    if ! "$blender" -b --factory-startup --python-exit-code 1 -t 3 -P "$here/$script" -- "$out/$file" >"$log" 2>&1 \
        || grep -q 'Traceback' "$log"; then
        cat "$log" >&2
        echo "make-all: $script failed for $file" >&2
        exit 1
    fi
}
for who in maria zain varuzur damien soldier; do
    run characters.py "$who.glb"
done
for group in weapons car world windmill; do
    run "$group.py" "$group.glb"
done
ls -l "$out"/*.glb
