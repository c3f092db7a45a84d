#!/usr/bin/env bash
# The long fuzz campaign: runs the fuzz targets of build-sanitize/ (made by tools/sanitize.sh) one at a time, in
# turns of SLICE minutes, for HOURS hours in all, at low priority. Each target keeps its corpus in
# build-sanitize/fuzz-corpus/<name>/; a crash, a sanitizer report or an input that takes more than a second
# (also when run again alone) leaves its input in build-sanitize/fuzz-artifacts/<name>/ (copy it to
# tests/fuzz/regressions/<name>/ once the fault is mended). Totals per target go to
# build-sanitize/fuzz-campaign.log.
#
#     tools/fuzz.sh [HOURS [TARGET...]]       e.g. tools/fuzz.sh 8, or tools/fuzz.sh 1 statements expressions
#
# With RUNS=N a target whose executions in the log reach N is left out, and the campaign ends early once every
# target has them (RUNS=10000000 tools/fuzz.sh 24). With JOBS=N each turn runs N copies of the target side by
# side, one core each, on the one corpus (each takes up what the others add to it). Campaigns on disjoint
# targets may share the log.
set -uo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$root/build-sanitize"
hours="${1:-8}"
shift || true
slice="${SLICE:-10}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for binary in "$build"/tests/fuzz/fuzz_*; do
        name="$(basename "$binary")"
        [ "$name" = fuzz_dictionary ] || [ ! -f "$binary" ] || [ ! -x "$binary" ] || targets+=("${name#fuzz_}")
    done
fi
[ ${#targets[@]} -gt 0 ] || { echo "No fuzz targets: run tools/sanitize.sh first." >&2; exit 2; }

export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp"
log="$build/fuzz-campaign.log"
touch "$log"
runs_wanted="${RUNS:-0}"
# Executions of one target over every campaign in the log.
executions() {
    awk -v target="$1" '$2 == target { for (i = 1; i <= NF; ++i) if ($i ~ /^runs=[0-9]+$/) total += substr($i, 6) }
                        END { print total + 0 }' "$log"
}
jobs="${JOBS:-1}"
[ "$jobs" -ge 1 ] 2>/dev/null || { echo "JOBS must be a number of copies, 1 or more." >&2; exit 2; }

# One copy of a target for SECONDS seconds (and at most RUNS executions, 0 for no limit) on the target's corpus;
# its artifacts start with PREFIX. Appends its totals to the log; fails when it found something.
fuzz_slice() {
    local name="$1" seconds="$2" runs_limit="$3" prefix="$4"
    local corpus="$build/fuzz-corpus/$name"
    local seeds=() extra=() limit=()
    [ -d "$root/tests/fuzz/regressions/$name" ] && seeds+=("$root/tests/fuzz/regressions/$name")
    case "$name" in
    arguments | expressions | preparation | statements)
        seeds+=("$root/tests/scripts" "$root/examples")
        extra+=("-dict=$build/tests/fuzz/script.dict")
        ;;
    reference) extra+=("-dict=$build/tests/fuzz/script.dict") ;;
    esac
    [ "$runs_limit" -gt 0 ] && limit=("-runs=$runs_limit")
    local output code runs slowest unit alone status=0
    output="$(nice -n 19 "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
        -report_slow_units=1 -rss_limit_mb=3072 \
        -max_len=8192 -print_final_stats=1 -print_funcs=0 -artifact_prefix="$prefix" "${extra[@]}" "${limit[@]}" \
        "$corpus" "${seeds[@]}" 2>&1)"
    code=$?
    runs="$(printf '%s\n' "$output" | sed -n 's/^stat::number_of_executed_units: *//p' | tail -1)"
    slowest="$(printf '%s\n' "$output" | sed -n 's/^stat::slowest_unit_time_sec: *//p' | tail -1)"
    echo "$(date -Is) $name runs=${runs:-?} slowest=${slowest:-?}s exit=$code" >>"$log"
    # Time is wall-clock, and a busy machine makes quick inputs slow: an input over a second (kept as
    # slow-unit-*; over ten seconds the run stops with timeout-*) is run again alone, twice, the second
    # warm, and kept only when it is still slow.
    for unit in "$prefix"slow-unit-* "$prefix"timeout-*; do
        [ -f "$unit" ] || continue
        alone="$("$build/tests/fuzz/fuzz_$name" -timeout=60 "$unit" "$unit" 2>&1 |
            sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p' | tail -1)"
        if [ -n "$alone" ] && [ "$alone" -lt 1000 ]; then
            echo "$(date -Is) $name $(basename "$unit") took $alone ms alone: the machine was busy; removed" >>"$log"
            rm -f "$unit"
            case "$unit" in */timeout-*) code=0 ;; esac
        else
            echo "$(date -Is) $name $(basename "$unit") took ${alone:-?} ms alone: kept" >>"$log"
            status=1
        fi
    done
    if [ "$code" -ne 0 ]; then
        status=1
        # The report whole, with its stacks: a fault that depends on what ran before may not come back alone.
        printf '%s\n' "$output" | grep -E "ERROR|SUMMARY|Test unit written|==[0-9]+==|^ +#[0-9]+ " | head -80 >>"$log"
    fi
    return $status
}

end=$(( $(date +%s) + hours * 3600 ))
status=0
while [ "$(date +%s)" -lt "$end" ]; do
    ran=0
    for name in "${targets[@]}"; do
        left=$(( end - $(date +%s) ))
        [ "$left" -gt 0 ] || break
        share=0
        if [ "$runs_wanted" -gt 0 ]; then
            done_runs="$(executions "$name")"
            [ "$done_runs" -lt "$runs_wanted" ] || continue
            share=$(( (runs_wanted - done_runs + jobs - 1) / jobs ))
        fi
        ran=1
        seconds=$(( left < slice * 60 ? left : slice * 60 ))
        artifacts="$build/fuzz-artifacts/$name/"
        mkdir -p "$build/fuzz-corpus/$name" "$artifacts"
        # Copies side by side name their artifacts apart, so that each runs again only its own slow inputs.
        copies=()
        for ((copy = 1; copy <= jobs; ++copy)); do
            prefix="$artifacts"
            [ "$jobs" -eq 1 ] || prefix="$artifacts$copy-"
            fuzz_slice "$name" "$seconds" "$share" "$prefix" &
            copies+=($!)
        done
        for pid in "${copies[@]}"; do
            wait "$pid" || status=1
        done
    done
    [ "$ran" -eq 1 ] || break
done
# Totals of executions per target over every campaign in the log.
awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^runs=[0-9]+$/) { split($i, r, "="); total[$2] += r[2] } }
     END { for (t in total) printf "%-14s %d executions\n", t, total[t] }' "$log" | sort
exit $status
