#!/usr/bin/env bash
# Runs every fuzz target long with libFuzzer: builds them with clang and -fsanitize=fuzzer plus
# SANITIZERS (default address,undefined; "address" leaves out UBSan's checks, ASan is always kept)
# in their own folder (BUILD_DIR, default build-fuzz, or build-fuzz-address for ASan alone), then
# runs each over a copy of its seed corpus until it has made RUNS executions (default ten million)
# or SECONDS have passed (first argument, default 3600). JOBS targets run at a time (default 2),
# each in WORKERS processes over one corpus (default 1; more uses libFuzzer's -fork, whose parent
# only hands out work: JOBS x WORKERS cores are busy), at the nice level NICE (default 0).
# Prints executions, seconds and executions per second per target, the executions summed over its
# workers; a finding leaves its input in BUILD_DIR/findings/. Extra targets to run only:
# TARGETS="plist_json key_combo". FUZZ_TIMEOUT (default 10) is the seconds one input may take before it
# counts as a hang: raise it when the targets share the cores with other work.
# With WORKERS above 1 a target may run up to five minutes past SECONDS or RUNS: the workers'
# rounds in hand are finished, and counted, before the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
runs=${RUNS:-10000000}
sanitizers=${SANITIZERS:-address,undefined}
case ",$sanitizers," in
*,address,*) ;;
*) echo "fuzz-long.sh: SANITIZERS must include address" >&2; exit 2 ;;
esac
if [ "$sanitizers" = "address,undefined" ]; then default_build=build-fuzz; else default_build=build-fuzz-${sanitizers//,/-}; fi
build=${BUILD_DIR:-$default_build}
jobs=${JOBS:-2}
workers=${WORKERS:-1}
nice_level=${NICE:-0}
extra_flags=""
case ",$sanitizers," in *,undefined,*) extra_flags="-fno-sanitize-recover=undefined" ;; esac
CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRELIN_TESTS=OFF -DTAVRELIN_BENCH=OFF -DTAVRELIN_LIBFUZZER=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitizers $extra_flags -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" >/dev/null
targets=${TARGETS:-$(cd fuzz/targets && ls *.cpp | sed 's/\.cpp$//')}
# Targets of the X11 desktop do not exist in a build without xcb.
available=$(cmake --build "$build" --target help | grep -o 'fuzz_[a-z0-9_]*' | sort -u)
wanted=$(for t in $targets; do if echo "$available" | grep -qx "fuzz_$t"; then echo "fuzz_$t"; fi; done)
cmake --build "$build" -j "${BUILD_JOBS:-4}" --target $wanted
mkdir -p "$build/findings" "$build/logs"
# A fifth of each execution went to recording where every allocation was made and to filling it:
# a finding is run again from its saved input for the whole story.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:malloc_context_size=0:max_malloc_fill_size=0}
export QT_QPA_PLATFORM=offscreen
# Executions in a target's log: a single process states them at its end; the parent of several
# workers adds up each finished round of its workers, and names the running total on each.
fuzz_executions() {
  local log=$1 n
  n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1 || true)
  if [ -z "$n" ]; then
    n=$(grep -o '#[0-9]*: cov:' "$log" | tr -dc '0-9\n' | sort -n | tail -n 1 || true)
  fi
  echo "${n:-0}"
}
run_one() {
  local t=$1 work="$build/corpus/$1"
  mkdir -p "$work" "$build/findings/$t"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  local started=$SECONDS
  local spread=()
  # A worker's crash, timeout or running out of memory ends the target's run, as it does alone.
  if [ "$workers" -gt 1 ]; then spread=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0); fi
  # Each input is read from memory and nothing is written per execution; the memory limit stops a
  # reader that holds on to what it read.
  nice -n "$nice_level" "$build/fuzz/fuzz_$t" "$work" "${spread[@]}" -runs="$runs" -max_total_time="$seconds" \
    -max_len=4096 -timeout=${FUZZ_TIMEOUT:-10} -rss_limit_mb=2048 -malloc_limit_mb=1024 -artifact_prefix="$build/findings/$t/" \
    -print_final_stats=1 >"$build/logs/$t.log" 2>&1 || true
  local took=$((SECONDS - started)) executed found
  executed=$(fuzz_executions "$build/logs/$t.log")
  found=$(ls "$build/findings/$t" | wc -l)
  printf '%-24s %12s executions %6s s %8s/s  %s worker(s)  %s finding(s)\n' "$t" "$executed" "$took" \
    "$((executed / (took > 0 ? took : 1)))" "$workers" "$found"
}
export -f run_one fuzz_executions
export build seconds runs workers nice_level
printf '%s\n' $targets | while read -r t; do
  if [ -x "$build/fuzz/fuzz_$t" ]; then echo "$t"; fi
done | xargs -P "$jobs" -I{} bash -c 'run_one {}'
