#!/usr/bin/env bash
# Runs every fuzz target long with libFuzzer: builds them with clang and
# -fsanitize=fuzzer,address,undefined in their own folder (BUILD_DIR, default build-fuzz), then runs
# each for SECONDS (first argument, default 600) over a copy of its seed corpus, JOBS targets at a
# time (default 2). Prints executions per target; a finding leaves its input in BUILD_DIR/findings/.
# Extra targets to run only: TARGETS="plist_json key_combo".
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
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
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1} QT_QPA_PLATFORM=offscreen
run_one() {
  local t=$1 work="$build/corpus/$1"
  mkdir -p "$work" "$build/findings/$t"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  "$build/fuzz/fuzz_$t" "$work" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/findings/$t/" -print_final_stats=1 >"$build/logs/$t.log" 2>&1 || true
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  local found
  found=$(ls "$build/findings/$t" | wc -l)
  printf '%-24s %12s executions  %s finding(s)\n' "$t" "$runs" "$found"
}
export -f run_one
export build seconds
printf '%s\n' $targets | while read -r t; do
  if [ -x "$build/fuzz/fuzz_$t" ]; then echo "$t"; fi
done | xargs -P "$jobs" -I{} bash -c 'run_one {}'
