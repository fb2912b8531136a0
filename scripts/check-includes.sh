#!/usr/bin/env bash
# Fails when a file stops standing on its own includes. The usual build batches files (unity builds,
# precompiled headers), so a file that uses what only a batch-mate included still compiles there;
# here every header of src/ and tests/ is parsed alone, with nothing before it but its own includes.
# Syntax only, without sanitizers: the cheapest way to see every file alone (MODE=sources parses
# each source file alone too, and MODE=build builds the libraries without batches instead; both are
# kept to measure against).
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The compiler's flags (include folders and definitions of every target, so that a header is parsed
# as any of its users would) in a response file, and the files to parse, one a line.
python3 - "$dir/compile_commands.json" "$mode" "$work/flags" >"$work/files" <<'PY'
import json, os, shlex, sys
commands = json.load(open(sys.argv[1]))
mode, out = sys.argv[2], sys.argv[3]
root = os.getcwd()
flags, sources = [], []
for c in commands:
    args = shlex.split(c["command"])
    i = 1
    while i < len(args):
        a = args[i]
        if a in ("-I", "-isystem", "-D") and i + 1 < len(args):
            pair = [a, args[i + 1]]
            if not any(flags[j:j + 2] == pair for j in range(0, len(flags) - 1)):
                flags += pair
            i += 2
            continue
        if a.startswith(("-I", "-D", "-std=")) and a not in flags:
            flags.append(a)
        i += 1
    f = os.path.relpath(c["file"], root)
    if f.startswith(("src/", "tests/")) and f not in sources:
        sources.append(f)
with open(out, "w") as rsp:
    rsp.write(" ".join(shlex.quote(f) for f in flags) + "\n")
files = []
for top in ("src", "tests"):
    for base, _, names in os.walk(top):
        files += [os.path.join(base, n) for n in names if n.endswith(".h")]
if mode == "sources":
    files += sources
print("\n".join(sorted(files)))
PY

count=$(wc -l <"$work/files")
export cxx work
# Each file is included from an otherwise empty translation unit, so that nothing comes before it.
# shellcheck disable=SC2016
if ! xargs -P "$jobs" -n 1 sh -c '
    printf "#include \"%s\"\n" "$PWD/$1" |
      "$cxx" -x c++ -fsyntax-only "@$work/flags" - >"$work/$(echo "$1" | tr / _).log" 2>&1 ||
      { echo "$1 does not stand on its own includes:"; head -20 "$work/$(echo "$1" | tr / _).log"; exit 1; }
  ' sh <"$work/files"; then
  exit 1
fi
echo "Every file of $count stands on its own includes ($mode)."
