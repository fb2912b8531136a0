#!/usr/bin/env bash
# Runs every fuzz target long with libFuzzer: builds them with clang and
# -fsanitize=fuzzer,address,undefined in their own folder (BUILD_DIR, default build-fuzz), then runs
# each over a copy of its seed corpus until it has made RUNS executions (default ten million) or
# SECONDS have passed (first argument, default 3600), JOBS targets at a time (default 2). Prints
# executions, seconds and executions per second per target; a finding leaves its input in
# BUILD_DIR/findings/. Extra targets to run only: TARGETS="plist_json key_combo".
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
runs=${RUNS:-10000000}
build=${BUILD_DIR:-build-fuzz}
jobs=${JOBS:-2}
CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRELIN_TESTS=OFF -DTAVRELIN_BENCH=OFF -DTAVRELIN_LIBFUZZER=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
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
run_one() {
  local t=$1 work="$build/corpus/$1"
  mkdir -p "$work" "$build/findings/$t"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  local started=$SECONDS
  # Each input is read from memory and nothing is written per execution; the memory limit stops a
  # reader that holds on to what it read.
  "$build/fuzz/fuzz_$t" "$work" -runs="$runs" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=1024 -artifact_prefix="$build/findings/$t/" -print_final_stats=1 \
    >"$build/logs/$t.log" 2>&1 || true
  local took=$((SECONDS - started)) executed found
  executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || echo 0)
  found=$(ls "$build/findings/$t" | wc -l)
  printf '%-24s %12s executions %6s s %8s/s  %s finding(s)\n' "$t" "$executed" "$took" \
    "$((executed / (took > 0 ? took : 1)))" "$found"
}
export -f run_one
export build seconds runs
printf '%s\n' $targets | while read -r t; do
  if [ -x "$build/fuzz/fuzz_$t" ]; then echo "$t"; fi
done | xargs -P "$jobs" -I{} bash -c 'run_one {}'
