#!/usr/bin/env bash
# dump_diff: a quaternion and its negation are the same rotation; a turned body is not; a loose
# path holds its object and everything in it to its own tolerance, and only that object.
#     dump_diff_test.sh DUMP_DIFF
set -u
diff=$1
source "$(dirname "$0")/../lib/testlib.sh"
printf '{"objects":[{"rotation":[-0.64095694,0.6409571,0.29862037,-0.29862037]}]}\n' >"$work/a"
printf '{"objects":[{"rotation":[0.64095753,-0.6409575,-0.29861942,0.29861945]}]}\n' >"$work/same"
printf '{"objects":[{"rotation":[0.64095753,0.6409575,-0.29861942,0.29861945]}]}\n' >"$work/turned"
printf '{"objects":[{"scale":[-1,1,1,1]}]}\n{"objects":[{"scale":[1,-1,-1,-1]}]}\n' >"$work/pair"
check() {  # expected-status label file-a file-b
    "$diff" "$3" "$4" --tolerance 0.05 >"$work/out" 2>&1
    local status=$?
    [ $status -eq "$1" ] || fail "$2: exit $status, expected $1: $(cat "$work/out")"
}
check 0 "q and -q" "$work/a" "$work/same"
check 1 "another rotation" "$work/a" "$work/turned"
head -n 1 "$work/pair" >"$work/p1"
tail -n 1 "$work/pair" >"$work/p2"
check 1 "four numbers under another key" "$work/p1" "$work/p2"
printf '{"objects":[{"path":"Car 1","position":[0,0.5001,0],"components":[{"speed":0.001}]},{"path":"Zone","position":[1,0,0]}]}\n' >"$work/c1"
printf '{"objects":[{"path":"Car 1","position":[0,0.5009,0],"components":[{"speed":0.0019}]},{"path":"Zone","position":[1,0,0]}]}\n' >"$work/c2"
printf '{"objects":[{"path":"Car 1","position":[0,0.5001,0],"components":[{"speed":0.001}]},{"path":"Zone","position":[1.0009,0,0]}]}\n' >"$work/c3"
strict() {  # expected-status label file-a file-b
    "$diff" "$3" "$4" --tolerance 0.00001 --loose "Car 1" 0.002 >"$work/out" 2>&1
    local status=$?
    [ $status -eq "$1" ] || fail "$2: exit $status, expected $1: $(cat "$work/out")"
}
strict 0 "a loose path and what lies under it" "$work/c1" "$work/c2"
strict 1 "another object keeps the strict tolerance" "$work/c1" "$work/c3"
finish
