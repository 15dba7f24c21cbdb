#!/usr/bin/env bash
# dump_diff: a quaternion and its negation are the same rotation; a turned body is not.
#     dump_diff_test.sh DUMP_DIFF
set -u
diff=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
printf '{"objects":[{"rotation":[-0.64095694,0.6409571,0.29862037,-0.29862037]}]}\n' >"$work/a"
printf '{"objects":[{"rotation":[0.64095753,-0.6409575,-0.29861942,0.29861945]}]}\n' >"$work/same"
printf '{"objects":[{"rotation":[0.64095753,0.6409575,-0.29861942,0.29861945]}]}\n' >"$work/turned"
printf '{"objects":[{"scale":[-1,1,1,1]}]}\n{"objects":[{"scale":[1,-1,-1,-1]}]}\n' >"$work/pair"
check() {  # expected-status label file-a file-b
    "$diff" "$3" "$4" --tolerance 0.05 >"$work/out" 2>&1
    local status=$?
    if [ $status -ne "$1" ]; then
        echo "FAIL: $2: exit $status, expected $1: $(cat "$work/out")"
        failures=$((failures + 1))
    fi
}
check 0 "q and -q" "$work/a" "$work/same"
check 1 "another rotation" "$work/a" "$work/turned"
head -n 1 "$work/pair" >"$work/p1"
tail -n 1 "$work/pair" >"$work/p2"
check 1 "four numbers under another key" "$work/p1" "$work/p2"
echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ $failures -eq 0 ]
