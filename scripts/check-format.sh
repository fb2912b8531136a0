#!/usr/bin/env bash
# Fails when a source file differs from what clang-format makes of it (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed; format not checked"; exit 0; }
out=$(find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run 2>&1 | grep 'warning:' | cut -d: -f1 | sort -u || true)
if [ -n "$out" ]; then
  echo "These files are not formatted (run: clang-format -i <file>):"; echo "$out"; exit 1
fi
echo "Format is clean."
