#!/usr/bin/env bash
# The long run of the settings crash-injection test: a writer performs CRASH_OPERATIONS (default
# 10000) randomized settings operations over the real file store and is killed with SIGKILL about
# CRASH_KILLS times (default 1000); after every kill the folder is checked. Prints the figures.
#
#   CRASH_OPERATIONS  operations in all (default 10000)
#   CRASH_KILLS       kills aimed at (default 1000)
#   CRASH_SEED        the run's seed (default: a new one each run)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
TARGET="tests_settings" scripts/build.sh >/dev/null
export TAVRELIN_CRASH_OPERATIONS=${CRASH_OPERATIONS:-10000}
export TAVRELIN_CRASH_KILLS=${CRASH_KILLS:-1000}
export TAVRELIN_CRASH_SEED=${CRASH_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
echo "seed $TAVRELIN_CRASH_SEED"
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TZ=UTC "${BUILD_DIR:-build}/tests_settings" \
  --gtest_filter='CrashInjection.*' | grep -E 'figures|OK|FAILED|Failure|error' 
