#!/usr/bin/env bash
# Fails when a file stops standing on its own includes. The usual build batches files (unity builds,
# precompiled headers), so a file that uses what only a batch-mate included still compiles there;
# here every header of src/ and tests/ is parsed alone, with nothing before it but its own includes.
# Syntax only, without sanitizers, each file after a precompiled set of the library headers it
# includes anyway (scripts/check-includes.py says why that hides nothing): the cheapest way to see
# every file alone. MODE=sources parses each source file alone too, and MODE=build builds the
# libraries without batches instead; both are kept to measure against.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=${BUILD_DIR:-build-includes}
jobs=${JOBS:-$(nproc)}
mode=${MODE:-headers}
cxx=${CXX:-clang++}
# Configured only (no build) unless MODE=build: the compile commands give each file its flags.
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" \
  -DTAVRELIN_FAST_BUILD=OFF -DTAVRELIN_SANITIZE=OFF -DTAVRELIN_BENCH=OFF -DTAVRELIN_FUZZ=OFF >/dev/null

if [ "$mode" = build ]; then
  libs=$(grep -oE '^tavrelin_layer\((tavrelin_[a-z0-9_]+)' CMakeLists.txt | sed 's/tavrelin_layer(//')
  # shellcheck disable=SC2086
  cmake --build "$dir" -j "$jobs" --target $libs
  echo "Every library file builds on its own includes."
  exit 0
fi

python3 scripts/check-includes.py "$dir/compile_commands.json" src tests --cxx "$cxx" --jobs "$jobs" --mode "$mode"
