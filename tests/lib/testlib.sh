# shellcheck shell=bash
# What the command-line tests share; each sources it after reading its own arguments:
#     source "$(dirname "$0")/../lib/testlib.sh"
# It gives a work directory ($work, removed on exit), a count of failures, and:
#   fail MESSAGE...               counts a failure and prints it
#   expect_status N LABEL CMD...  runs CMD (its output in $work/out and $work/err) and fails
#                                 unless it exits N
#   expect_in FILE TEXT LABEL     fails unless FILE holds TEXT
#   run_or_stop CMD...            runs a headless play with its log in $work/log.txt; if it fails,
#                                 prints the log's end and stops the test at once
#   play_in_window CMD...         runs CMD under a virtual display (Xvfb) of 1024x768 and returns
#                                 its exit status, its output in $work/out; a display number that
#                                 another test took is tried again elsewhere; without xvfb-run the
#                                 test stops
#   dump_checks [ARG...]          runs the Python on standard input with ARGs and
#                                 tests/lib on its path (for dumps.py); a failure counts
#   finish                        says how it went and exits 0 only if nothing failed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
testlib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

expect_status() {
    local expected=$1 label=$2
    shift 2
    "$@" >"$work/out" 2>"$work/err"
    local status=$?
    [ "$status" -eq "$expected" ] ||
        fail "$label: exit $status, expected $expected ($(head -c 300 "$work/err"))"
}

expect_in() {
    grep -qF -- "$2" "$1" || fail "$3: '$2' not in $(head -c 300 "$1")"
}

run_or_stop() {
    "$@" --log "$work/log.txt" && return 0
    local status=$?
    echo "FAIL: the run exited $status"
    [ -f "$work/log.txt" ] && tail -20 "$work/log.txt"
    exit 1
}

play_in_window() {
    if ! command -v xvfb-run >/dev/null; then
        echo "FAIL: xvfb-run is missing (scripts/install-deps.sh installs it)"
        exit 1
    fi
    # Under the sanitizers the window's process is not checked for leaks: the display's own
    # libraries (D-Bus, the GL driver) keep what they allocate until the process ends. Tests run
    # in parallel, so the search for a free display number starts at this process's own place,
    # and a server that lost a race for its number is tried again.
    local attempt status
    for attempt in 0 1 2; do
        ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
            xvfb-run -a -n $((100 + ($$ * 7 + attempt * 131) % 800)) \
            -s '-screen 0 1024x768x24' "$@" >"$work/out" 2>&1
        status=$?
        [ "$status" -ne 0 ] && grep -q "not available" "$work/out" || break
    done
    return "$status"
}

dump_checks() {
    PYTHONPATH="$testlib${PYTHONPATH:+:$PYTHONPATH}" python3 - "$@" || failures=$((failures + 1))
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}
