#!/usr/bin/env python3
"""Fails naming file:line and length of every function in the given folders (default: src) that is
longer than the limit (default 80 lines, from the first line of its signature to its closing brace).

A function is any body a declaration opens outside another function: free and member functions,
constructors, inline bodies in headers, and a lambda given a name at namespace or class scope.
Lambdas inside a function count as part of it. The sources are clang-formatted (attached braces),
so a body opens with the `{` that ends its signature's line; its end is found by counting braces
outside comments and literals, and must be a `}` at the signature's indentation, or the file is
reported as not understood rather than passed over.

usage: check-function-length.py [--max N] [FOLDER_OR_FILE...]
"""
import bisect
import os
import re
import sys

SCOPE_WORDS = {"namespace", "class", "struct", "union", "enum", "extern"}


def blank_code(text):
    """The text with comments, string and character literals blanked out (newlines kept), so that
    braces are counted only where they are code."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' and i > 0 and text[i - 1] == "R" and not (i > 1 and (text[i - 2].isalnum() or text[i - 2] == "_") and text[i - 2] not in "uU8L"):
            m = re.match(r'"([^()\\\s]{0,16})\(', text[i:])
            if not m:
                raise ValueError("raw string without a delimiter")
            end = text.find(")" + m.group(1) + '"', i)
            if end < 0:
                raise ValueError("raw string without an end")
            j = end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1] in "0123456789abcdefABCDEF" and i + 1 < n and text[i + 1].isalnum() and _in_number(text, i))):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
                if j < n and text[j] == "\n" and c == "'":
                    raise ValueError("character literal runs past its line")
            j += 1
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def _in_number(text, i):
    """Whether the quote at i separates digits of a number (1'000'000) rather than opening a
    character literal."""
    j = i - 1
    while j >= 0 and (text[j].isalnum() or text[j] in "'."):
        j -= 1
    return text[j + 1].isdigit()


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def head_kind(head):
    """'scope' for a namespace or type body, 'function' for a body of code, 'data' for a braced
    initializer."""
    h = re.sub(r"^\s*template\s*<.*?>\s*", "", head, flags=re.S)
    h = re.sub(r"\[\[.*?\]\]", " ", h)
    first = re.match(r"\s*(?:typedef\s+)?(\w+)", h)
    if first and first.group(1) in SCOPE_WORDS:
        return "scope"
    h = re.sub(r"operator\s*(\(\)|[^\w\s(]+)", "operator", h)
    depth = 0
    for k, ch in enumerate(h):
        if ch in "(<[":
            depth += 1
        elif ch in ")>]":
            depth = max(0, depth - 1)
        elif ch == "=" and depth == 0:
            # A lambda given a name is a function; anything else after `=` is a value.
            return "function" if h[k + 1 :].lstrip().startswith("[") else "data"
    return "function" if "(" in h else "data"


LABEL = re.compile(r"\s*(public|private|protected|signals|Q_SIGNALS|public slots|private slots|protected slots)\s*$")


def matching_brace(code, pos):
    """The position of the brace that closes the one at pos."""
    depth = 0
    for i in range(pos, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    raise ValueError(f"line {code.count(chr(10), 0, pos) + 1}: the brace opened here never closes")


def functions(path):
    """Yields (first line, length, kind) of every body opened outside a function in one file; raises
    ValueError when the file's braces do not match its indentation."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Directives (with their continuation lines) are no part of a declaration.
    text = re.sub(r"(?m)^[ \t]*#(?:.*\\\n)*.*$", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    code = blank_code(text)
    lines = code.split("\n")
    starts = [0]
    for line in lines:
        starts.append(starts[-1] + len(line) + 1)
    line_of = lambda pos: bisect.bisect_right(starts, pos) - 1
    start = None  # where the declaration being read began
    parens = 0
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if start is None:
            if not c.isspace():
                start = i
                parens = 0
            else:
                i += 1
                continue
        if c in "([":
            parens += 1
        elif c in ")]":
            parens -= 1
        elif c == "\n" and parens == 0 and i + 1 < n and not lines[line_of(i + 1)].strip():
            # A blank line (or one that held only a comment) never falls inside a signature.
            start = None
        elif c == ";" and parens == 0:
            start = None
        elif c == ":" and parens == 0 and LABEL.fullmatch(code[start:i]):
            start = None
        elif c == "}" and parens == 0:
            start = None  # the end of a namespace or type body
        elif c == "{" and (parens > 0 or not code[i - 1].isspace()):
            # A lambda among arguments, or a braced initializer (a_{b}, Type{}).
            i = matching_brace(code, i)
        elif c == "{":
            kind = head_kind(code[start:i])
            if kind == "scope":
                start = None
            else:
                close = matching_brace(code, i)
                first, last = line_of(start), line_of(close)
                opens_line = not code[i + 1 : starts[line_of(i) + 1] - 1].strip()
                if kind == "function" and opens_line:
                    indent = indent_of(lines[first])
                    if not re.match(r" {%d}\}" % indent, lines[last]):
                        raise ValueError(f"line {line_of(i) + 1}: the body opened here closes on line "
                                         f"{last + 1}, not at its signature's indentation")
                yield first + 1, last - first + 1, kind
                i = close
                start = None
        i += 1


def source_files(targets):
    for target in targets:
        if os.path.isfile(target):
            yield target
            continue
        for root, dirs, files in os.walk(target):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(root, name)


def main(argv):
    limit = 80
    if len(argv) >= 2 and argv[0] == "--max":
        limit = int(argv[1])
        argv = argv[2:]
    targets = argv or ["src"]
    long_ones, unreadable = [], []
    for path in source_files(targets):
        try:
            for line, length, kind in functions(path):
                if kind == "function" and length > limit:
                    long_ones.append(f"{path}:{line}: {length} lines")
        except (ValueError, UnicodeDecodeError) as e:
            unreadable.append(f"{path}: {e}")
    if unreadable:
        print("Files whose bodies could not be told apart:")
        print("\n".join(unreadable))
    if long_ones:
        print(f"Functions longer than {limit} lines:")
        print("\n".join(long_ones))
    if unreadable or long_ones:
        return 1
    print(f"No function is longer than {limit} lines.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
