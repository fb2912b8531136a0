#!/usr/bin/env bash
# The include check on a small tree: headers that stand alone pass, and one that forgot a library
# header fails even though the other headers' precompiled set holds that header, or though it is
# parsed after a header of ours that it includes.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-includes.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree with two library headers in ext/ and four headers of ours that use both, so that a set of
# the two is worth precompiling; one reaches them through another of ours, one has a classic guard.
tree() {
    local t="$work/$1"
    mkdir -p "$t/ext" "$t/src/deep"
    printf '#pragma once\nstruct Big { int size; };\n' >"$t/ext/Big.h"
    printf '#pragma once\nstruct Other { int n; };\n' >"$t/ext/Other.h"
    printf '#pragma once\nstruct Third { int k; };\n' >"$t/ext/Third.h"
    for n in 1 2 3 4; do
        printf '#pragma once\n#include <Big.h>\n#include <Other.h>\ninline int use%s(Big b, Other o) { return b.size + o.n; }\n' "$n" >"$t/src/Uses$n.h"
    done
    printf '#pragma once\n#include "../Uses1.h"\ninline Big through() { return Big{}; }\n' >"$t/src/deep/Through.h"
    printf '#ifndef GUARDED_H\n#define GUARDED_H\n#include <Big.h>\n#include <Other.h>\ninline Big guarded(Other) { return Big{}; }\n#endif\n' >"$t/src/Guarded.h"
    echo '#include "Uses1.h"' >"$t/src/unit.cpp"
    printf '[{"directory": "%s", "command": "clang++ -std=c++20 -Isrc -isystem ext -c src/unit.cpp", "file": "src/unit.cpp"}]\n' "$t" >"$t/compile_commands.json"
    echo "$t"
}

# expect NAME TREE WANT: runs the check on TREE's src/; WANT is "pass" or the one file it must name.
expect() {
    local out rc=0
    out=$(cd "$2" && python3 "$check" compile_commands.json src --jobs 2 2>&1) || rc=$?
    if [ "$3" = pass ]; then
        # Passing, with a precompiled set in use and a header parsed after one of ours it includes:
        # else the cases below would prove nothing.
        [ $rc = 0 ] && grep -qE '[1-9][0-9]* parsed after one of [1-9]' <<<"$out" &&
            grep -qE '[1-9][0-9]* after another file they include' <<<"$out" ||
            { echo "FAIL $1: expected a pass with a precompiled set, got (exit $rc):"; echo "$out" | head -40; failures=$((failures + 1)); return; }
    else
        [ $rc = 1 ] && [ "$(grep 'does not stand on its own includes' <<<"$out")" = "$3 does not stand on its own includes:" ] ||
            { echo "FAIL $1: expected only $3 to fail, got (exit $rc):"; echo "$out" | head -40; failures=$((failures + 1)); return; }
    fi
    echo "ok   $1"
}

expect "headers that include what they use" "$(tree good)" pass

t=$(tree missing)
printf '#pragma once\n#include <Other.h>\ninline Big missing(Other) { return Big{}; }\n' >"$t/src/Missing.h"
expect "a header that uses a library type it does not include" "$t" src/Missing.h

# An include inside #if may not be compiled, so it earns no precompiled header.
t=$(tree conditional)
printf '#pragma once\n#if 0\n#include <Big.h>\n#endif\n#include <Other.h>\ninline Big conditional(Other) { return Big{}; }\n' >"$t/src/Conditional.h"
expect "a header whose include is inside #if 0" "$t" src/Conditional.h

# A header of ours that forgot a library header fails, though its includers pass after the set.
t=$(tree ours)
printf '#pragma once\n#include <Other.h>\ninline Big half(Other) { return Big{}; }\n' >"$t/src/Half.h"
printf '#pragma once\n#include <Big.h>\n#include "Half.h"\n#include <Other.h>\n' >"$t/src/Whole.h"
expect "a header of ours that relies on its includer" "$t" src/Half.h

# A header parsed after one of ours it includes, in one parse, still fails on what neither includes.
t=$(tree lean)
printf '#pragma once\n#include "Uses2.h"\n#include <Third.h>\ninline Third both() { return Third{}; }\n' >"$t/src/Both.h"
printf '#pragma once\n#include "Uses1.h"\ninline Third lean(Big) { return Third{}; }\n' >"$t/src/Lean.h"
expect "a header that uses what the header of ours before it does not include" "$t" src/Lean.h

# Code before an include sees only what came before it, so such a header is parsed alone.
t=$(tree early)
printf '#pragma once\ninline Big early();\n#include "Uses1.h"\n' >"$t/src/Early.h"
expect "a header with code before its includes" "$t" src/Early.h

[ $failures = 0 ] || { echo "$failures case(s) failed"; exit 1; }
