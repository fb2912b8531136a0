#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The tests are built once, by Clang with
# AddressSanitizer and UBSan, in their own folder (BUILD_DIR, default build-test), so a fault in
# memory use fails the run; CI runs this and nothing else. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export BUILD_DIR=${BUILD_DIR:-build-test}
# Line tables only (-g1): the sanitizers still name file and line, and the build is a quarter faster.
# Clang with lld builds this sanitized tree in half the CPU time GCC takes; CXX=g++ picks GCC.
cxx=${CXX:-clang++}
linker=()
case "$(basename "$cxx")" in clang++*) linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld) ;; esac
# On CI, which builds once from scratch, one unity batch per target: a third less CPU than the
# small batches that keep a developer's rebuild after an edit short.
# CI also fails on any warning of the compiler.
batches=()
if [ -n "${CI:-}" ]; then batches=(-DTAVRELIN_LIB_BATCH=0 -DTAVRELIN_TEST_BATCH=0 -DTAVRELIN_WERROR=ON); fi
BUILD_TYPE=${BUILD_TYPE:-Debug} scripts/build.sh -DCMAKE_CXX_COMPILER="$cxx" "${linker[@]}" \
  -DTAVRELIN_SANITIZE=ON -DTAVRELIN_BENCH=OFF -DTAVRELIN_EXTRAS=OFF -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${batches[@]}" "$@"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TZ=UTC
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 900
