#!/usr/bin/env bash
# The include graph's rule for a class that composes rooms, on a small tree: each case changes one
# include and says whether the check passes or which rooms it must name as reaching the composer.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-include-graph.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A composer over two rooms, one of them reaching a connection and its properties from its source
# file only; a facility built on the composer, which the composer's source makes.
tree() {
    local t="$work/$1/src"
    mkdir -p "$t/Base" "$t/Desk"
    printf '#pragma once\n' >"$t/Base/Floor.h"
    printf '#pragma once\n#include "Desk/Intake.h"\n#include "Desk/Clients.h"\n' >"$t/Desk/Composer.h"
    printf '#include "Desk/Composer.h"\n#include "Desk/Facility.h"\n#include "Desk/Connection.h"\n' >"$t/Desk/Composer.cpp"
    printf '#pragma once\n#include "Base/Floor.h"\n' >"$t/Desk/Intake.h"
    printf '#include "Desk/Intake.h"\n#include "Desk/Connection.h"\n' >"$t/Desk/Intake.cpp"
    printf '#pragma once\n#include "Base/Floor.h"\n' >"$t/Desk/Clients.h"
    printf '#include "Desk/Clients.h"\n' >"$t/Desk/Clients.cpp"
    printf '#pragma once\n#include "Desk/Properties.h"\n' >"$t/Desk/Connection.h"
    printf '#pragma once\n#include "Desk/Clients.h"\n' >"$t/Desk/Properties.h"
    printf '#include "Desk/Properties.h"\n' >"$t/Desk/Properties.cpp"
    printf '#pragma once\n#include "Desk/Composer.h"\n' >"$t/Desk/Facility.h"
    printf '#include "Desk/Facility.h"\n' >"$t/Desk/Facility.cpp"
    echo "$t"
}

# expect NAME SRC WANT...: runs the check on SRC; WANT is "pass" or the rooms it must name, in order.
expect() {
    local name=$1 src=$2 out rc=0
    shift 2
    out=$(python3 "$check" --composer Desk/Composer.h "$src" 2>&1) || rc=$?
    local named
    named=$(grep -oE '^[^ ]+ reaches its composer' <<<"$out" | sed "s| reaches its composer||; s|^$src/||" | paste -sd' ' || true)
    if { [ "$1" = pass ] && [ $rc = 0 ] && [ -z "$out" ]; } ||
        { [ "$1" != pass ] && [ $rc = 1 ] && [ "$named" = "$*" ]; }; then
        echo "ok   $name"
    else
        echo "FAIL $name: expected '$*', got (exit $rc):"; echo "$out"; failures=$((failures + 1))
    fi
}

expect "rooms that stand below their composer, a facility on it" "$(tree good)" pass

t=$(tree direct)
printf '#pragma once\n#include "Base/Floor.h"\n#include "Desk/Composer.h"\n' >"$t/Desk/Clients.h"
expect "a room's header that includes the composer" "$t" Desk/Clients.cpp Desk/Clients.h Desk/Connection.h \
    Desk/Intake.cpp Desk/Properties.cpp Desk/Properties.h

# The knot the folder rule cannot see: a header that a room's source includes reaches the composer
# through two more headers; the facility it includes is a room's now too.
t=$(tree deep)
printf '#pragma once\n#include "Desk/Facility.h"\n' >"$t/Desk/Properties.h"
expect "a header under a room's source that reaches the composer through a facility" "$t" \
    Desk/Connection.h Desk/Facility.cpp Desk/Facility.h Desk/Intake.cpp Desk/Properties.cpp Desk/Properties.h
grep -q "Desk/Intake.cpp reaches its composer Desk/Composer.h: Intake.cpp → Connection.h → Properties.h → Facility.h → Composer.h" \
    <<<"$(python3 "$check" --composer Desk/Composer.h "$t" 2>&1)" &&
    echo "ok   the chain is named step by step" ||
    { echo "FAIL the chain is named step by step"; failures=$((failures + 1)); }

t=$(tree source)
printf '#include "Desk/Clients.h"\n#include "Desk/Composer.h"\n' >"$t/Desk/Clients.cpp"
expect "a room's source that includes the composer" "$t" Desk/Clients.cpp

t=$(tree gone)
out=$(python3 "$check" --composer Desk/Gone.h "$t" 2>&1) && rc=0 || rc=$?
[ $rc = 1 ] && grep -q "Desk/Gone.h: no such composer header" <<<"$out" && echo "ok   a composer header that is not there" ||
    { echo "FAIL a composer header that is not there: (exit $rc) $out"; failures=$((failures + 1)); }

[ $failures = 0 ] || { echo "$failures case(s) failed"; exit 1; }
