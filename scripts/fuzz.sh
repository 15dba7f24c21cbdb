#!/usr/bin/env bash
# Runs the libFuzzer targets built by `make fuzz`.
#   scripts/fuzz.sh smoke [BUILD_DIR]        every target for a few seconds from its seeds (CI)
#   scripts/fuzz.sh long [BUILD_DIR] [RUNS] [PROCS] [TARGET...]
#                                            every target (or those named) for RUNS executions in all
#                                            (10 million by default), shared by PROCS processes;
#                                            logs in BUILD_DIR/fuzz-logs
#   scripts/fuzz.sh run TARGET [BUILD_DIR] [libFuzzer options...]
# Corpora live in BUILD_DIR/corpus/TARGET, seeded from fuzz/seeds, scenes/ and the test scenes.
# A crash leaves its input in BUILD_DIR/fuzz-artifacts and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-smoke}
targets=(FuzzScene FuzzInputScript FuzzRouter FuzzSettings FuzzRecording FuzzMediaFiles)

seed() {  # target corpus-dir
    local target=$1 corpus=$2
    mkdir -p "$corpus"
    cp fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
    if [ "$target" = FuzzScene ]; then
        # The first byte says how the rest is read: even a scene, odd a template.
        for f in scenes/*.json tests/cli/scenes/*.json tests/cli/scenes/broken/*.json; do
            if [ -f "$f" ]; then { printf '0'; cat "$f"; } >"$corpus/scene-$(basename "$f")"; fi
        done
        for f in scenes/templates/*.json; do
            if [ -f "$f" ]; then { printf '1'; cat "$f"; } >"$corpus/template-$(basename "$f")"; fi
        done
    fi
}

run() {  # target build-dir options...
    local target=$1 build=$2
    shift 2
    local corpus="$build/corpus/$target" artifacts="$build/fuzz-artifacts/"
    seed "$target" "$corpus"
    mkdir -p "$artifacts"
    # A small quarantine keeps each process near 100 MB, so that several can run side by side.
    ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=10} \
        "$build/fuzz/$target" -dict=fuzz/json.dict -artifact_prefix="$artifacts$target-" \
        -rss_limit_mb=2048 -timeout=60 -print_final_stats=1 "$@" "$corpus"
}

case "$mode" in
    smoke)
        build=${2:-build-asan}
        for t in "${targets[@]}"; do
            echo "fuzz: $t, 15 s"
            run "$t" "$build" -max_total_time=15 2>&1 | tail -n 12
        done
        ;;
    long)
        build=${2:-build-asan}
        runs=${3:-10000000}
        procs=${4:-1}
        shift 4 || shift $#
        [ $# -gt 0 ] && targets=("$@")
        mkdir -p "$build/fuzz-logs"
        for t in "${targets[@]}"; do
            echo "fuzz: $t, $runs executions in $procs processes"
            pids=()
            for p in $(seq 1 "$procs"); do
                run "$t" "$build" -runs=$((runs / procs)) -seed="$p" \
                    >"$build/fuzz-logs/$t.$p.log" 2>&1 &
                pids+=($!)
            done
            failed=0
            for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
            # Totals over the processes: executions, coverage (the largest seen), crashes.
            execs=$(cat "$build"/fuzz-logs/"$t".*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
                awk '{s += $1} END {print s + 0}')
            cov=$(cat "$build"/fuzz-logs/"$t".*.log | sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\).*/\1 \2/p' |
                sort -n | tail -n 1)
            crashes=$(ls "$build/fuzz-artifacts" 2>/dev/null | grep -cE "^$t-(crash|leak|timeout|oom)-" || true)
            echo "fuzz: $t: $execs executions, cov/ft $cov, $crashes crash inputs"
            [ "$failed" -eq 0 ] || { echo "fuzz: $t failed, see $build/fuzz-logs/$t.*.log"; exit 1; }
        done
        ;;
    run)
        target=$2
        build=${3:-build-asan}
        shift 3 || shift $#
        run "$target" "$build" "$@"
        ;;
    *)
        echo "usage: scripts/fuzz.sh smoke|long|run ..." >&2
        exit 2
        ;;
esac
