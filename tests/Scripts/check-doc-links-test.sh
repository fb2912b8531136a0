#!/usr/bin/env bash
# The documentation's link check on a small repository: each case writes one page and says whether
# the check passes it or which problem it must name.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-doc-links.py"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/docs" "$root/src/Engine"
printf 'namespace Rules {\n\nclass Planner {\npublic:\n    static int plan(int x);\n};\n\n} // namespace Rules\n' \
    >"$root/src/Engine/Planner.h"
failures=0

# expect NAME WANT PAGE-TEXT: WANT is "pass" or the one problem the check must print.
expect() {
    printf '%s\n' "$3" >"$root/docs/page.md"
    local out rc=0
    out=$(python3 "$check" --root "$root" "$root/docs/page.md" 2>&1) || rc=$?
    local problems
    problems=$(grep '^docs/page.md:' <<<"$out" || true)
    if { [ "$2" = pass ] && [ $rc = 0 ] && [ -z "$problems" ]; } ||
        { [ "$2" != pass ] && [ $rc = 1 ] && [ "$problems" = "$2" ]; }; then
        echo "ok   $1"
    else
        echo "FAIL $1: expected '$2', got (exit $rc):"; echo "$out"; failures=$((failures + 1))
    fi
}

expect "a class and a member on their lines" pass \
    'The [`Rules::Planner`](../src/Engine/Planner.h#L3) class, its [`Planner::plan()`](../src/Engine/Planner.h#L5).'
expect "a file and a folder without anchors" pass \
    'See [the planner](../src/Engine/Planner.h), [the engine](../src/Engine/) and [the web](https://example.org/x.md).'
expect "a backticked path that exists" pass 'The rules live in `src/Engine/Planner.h` and `src/Engine/`.'
expect "a link in a fenced example" pass $'```\n[`gone`](../src/Gone.h#L1)\n```'
expect "an example link written as code" pass 'An anchor reads ``[`Name`](../src/Gone.h#L1)``.'
expect "a file that is gone" "docs/page.md:1: ../src/Engine/Gone.h#L1: no such file" \
    'The [`Gone`](../src/Engine/Gone.h#L1) rule.'
expect "a line that moved" "docs/page.md:1: ../src/Engine/Planner.h#L4: line 4 does not hold \`plan\` (it is on line 5)" \
    'It [`Planner::plan`](../src/Engine/Planner.h#L4)s.'
expect "a line past the file's end" "docs/page.md:1: ../src/Engine/Planner.h#L90: line 90 does not hold \`Planner\` (it is on line 3)" \
    'The [`Planner`](../src/Engine/Planner.h#L90).'
expect "a name that is only part of a word on the line" \
    "docs/page.md:1: ../src/Engine/Planner.h#L3: line 3 does not hold \`Plan\`" 'The [`Plan`](../src/Engine/Planner.h#L3).'
expect "an anchor that shows a path, not a name" \
    "docs/page.md:1: ../src/Engine/Planner.h#L3: a line's link shows the backticked name the line holds, not '\`src/Engine/Planner.h:3\`'" \
    'The [`src/Engine/Planner.h:3`](../src/Engine/Planner.h#L3).'
expect "an anchor that is no line" "docs/page.md:1: ../src/Engine/Planner.h#plan: an anchor is a line, #L<number>" \
    'The [`plan`](../src/Engine/Planner.h#plan).'
expect "a backticked path that is gone" "docs/page.md:2: \`src/Engine/Gone.h\`: no such file or folder" \
    $'Fine line.\nThe rules live in `src/Engine/Gone.h`.'

[ $failures = 0 ] || { echo "$failures case(s) failed"; exit 1; }
