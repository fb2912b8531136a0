#!/usr/bin/env bash
# The function-length check on small sources: each case writes one file and says whether the check
# passes it or which file:line and length it must name.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-function-length.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# lines N INDENT: N statement lines at the given indentation.
lines() { for ((k = 0; k < $1; k++)); do printf '%*sx += %d;\n' "$2" '' "$k"; done; }

# expect NAME FILE WANT: runs the check on FILE alone; WANT is "pass" or the one line it must print
# about the file (a function found too long, or the heading of files it cannot read).
expect() {
    local out rc=0
    out=$(python3 "$check" "$2" 2>&1) || rc=$?
    if [ "$3" = pass ]; then
        [ $rc = 0 ] || { echo "FAIL $1: expected a pass, got:"; echo "$out"; failures=$((failures + 1)); return; }
    else
        [ $rc = 1 ] && [ "$(grep -E ': [0-9]+ lines$|could not' <<<"$out")" = "$3" ] ||
            { echo "FAIL $1: expected '$3', got (exit $rc):"; echo "$out"; failures=$((failures + 1)); return; }
    fi
    echo "ok   $1"
}

# A free function of exactly 80 lines (signature, 78 statements, closing brace) passes; 81 fails.
{ echo 'int f(int x) {'; lines 78 4; echo '}'; } >"$work/free80.cpp"
expect "free function of 80 lines" "$work/free80.cpp" pass
{ echo '#include <x>'; echo; echo 'int f(int x) {'; lines 79 4; echo '}'; } >"$work/free81.cpp"
expect "free function of 81 lines" "$work/free81.cpp" "$work/free81.cpp:3: 81 lines"

# The signature's first line counts, however many lines it takes.
{ echo 'namespace n {'; echo '// what f does'; echo 'int Type::f(int first,'; echo '            int second) const {';
  lines 78 4; echo '}'; echo '} // namespace n'; } >"$work/signature.cpp"
expect "member function with a two-line signature" "$work/signature.cpp" "$work/signature.cpp:3: 81 lines"

# An inline body in a class of a header, below an access label.
{ echo 'class Type {'; echo 'public:'; echo '    int f() const {'; lines 79 8; echo '    }'; echo '};'; } >"$work/inline.h"
expect "inline member in a header" "$work/inline.h" "$work/inline.h:3: 81 lines"

# A constructor whose initializer list holds braced initializers and a lambda with a body of its own.
{ echo 'Type::Type(Loop& loop)'; echo '    : a_{1}, b_(loop, [this] {'; echo '          tick();'; echo '      }) {';
  lines 76 4; echo '}'; } >"$work/ctor.cpp"
expect "constructor with a lambda among its initializers" "$work/ctor.cpp" "$work/ctor.cpp:1: 81 lines"

# A lambda counts as part of the function it is in.
{ echo 'void f() {'; lines 30 4; echo '    auto g = [&](int y) {'; lines 47 8; echo '    };'; echo '}'; } >"$work/lambda.cpp"
expect "lambda inside a function" "$work/lambda.cpp" "$work/lambda.cpp:1: 81 lines"

# Braces in strings, characters and comments are no braces; the next function is still found.
{ echo 'const char* f() {'; echo '    x = "{ \" {";'; echo "    c = '}';"; echo '    // }'; echo '    /* { */';
  echo '    r = R"(}})";'; lines 72 4; echo '    return "}";'; echo '}'; echo; echo 'void g() {'; lines 79 4; echo '}'; } >"$work/literals.cpp"
expect "braces in literals and comments" "$work/literals.cpp" "$work/literals.cpp:82: 81 lines"

# A table is no function, however long.
{ echo 'const Row table[] = {'; for ((k = 0; k < 100; k++)); do echo "    {$k, \"row\"},"; done; echo '};'; } >"$work/table.cpp"
expect "long data table" "$work/table.cpp" pass

# A body whose braces disagree with its indentation is reported, not passed over.
{ echo 'void f() {'; echo '    if (x) {'; echo '    }'; echo '  }'; } >"$work/misread.cpp"
expect "braces that disagree with the indentation" "$work/misread.cpp" "Files whose bodies could not be told apart:"

# The limit can be set, and folders are walked.
mkdir -p "$work/tree/sub"
{ echo 'void f() {'; lines 8 4; echo '}'; } >"$work/tree/sub/ten.cpp"
out=$(python3 "$check" --max 9 "$work/tree" || true)
if grep -qxF "$work/tree/sub/ten.cpp:1: 10 lines" <<<"$out"; then echo "ok   --max and folders"; else
    echo "FAIL --max and folders:"; echo "$out"; failures=$((failures + 1)); fi

[ $failures = 0 ] || { echo "$failures case(s) failed"; exit 1; }
