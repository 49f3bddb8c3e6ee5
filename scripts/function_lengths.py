#!/usr/bin/env python3
"""Fails when a C++ function in the given folders is longer than the limit.

    python3 scripts/function_lengths.py --limit 150 cam

A function's length runs from the line of its parameter list to the line of
its closing brace, both counted; member functions written inside a class
count as well. Lambdas count as part of the function that holds them. Each
function over the limit is named with its file, line and length, and the
exit status is 1; with none, a one-line summary and status 0.
"""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".h")


def blank_out(text):
    """The text with comments, string and character literals and
    preprocessor lines turned into blanks, every line break kept."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = c == "\n"
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + raw.group(1) + '"'
            end = text.find(close, i + raw.end())
            end = n if end < 0 else end + len(close)
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() \
                and re.match(r"[0-9]", text[i - 1]):
            # A digit separator (1'000), no character literal.
            out.append(" ")
            i += 1
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:j - 1]) + (c if j - 1 > i else ""))
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out)


def top_level(head):
    """The head with everything inside parentheses, brackets and angle
    brackets of templates left out, so that only its own words remain."""
    result, depth = [], 0
    for c in head:
        if c in "([":
            if depth == 0:
                result.append(c)
            depth += 1
        elif c in ")]":
            depth = max(depth - 1, 0)
            if depth == 0:
                result.append(c)
        elif depth == 0:
            result.append(c)
    return "".join(result)


SCOPE_WORDS = re.compile(r"\b(namespace|class|struct|union)\b")
DATA_WORDS = re.compile(r"\b(enum)\b")
MACRO_LINE = re.compile(r"^\s*[A-Z_][A-Z0-9_]*\s*\(.*\)\s*$")


def without_template_parameters(head):
    """The head without its 'template <...>' parameter lists, whose 'class'
    names no class."""
    while True:
        match = re.search(r"\btemplate\s*<", head)
        if not match:
            return head
        depth, j = 1, match.end()
        while j < len(head) and depth > 0:
            depth += {"<": 1, ">": -1}.get(head[j], 0)
            j += 1
        head = head[:match.start()] + " " * (j - match.start()) + head[j:]


def classify(head):
    """What the brace after `head` opens: 'scope' (a namespace or a class,
    whose functions count on their own), 'function' or 'other' (an
    initializer, an enumeration)."""
    head = without_macro_lines(head)
    # Operators are names: their characters are no initializer's '='.
    head = re.sub(r"\boperator\s*(\(\s*\)|[^\s(]+)", "operator_", without_template_parameters(head))
    own = top_level(head)
    if DATA_WORDS.search(own):
        return "other"
    if "(" not in own:
        return "scope" if SCOPE_WORDS.search(own) or re.match(r"\s*extern\b", own) else "other"
    before_parameters = own.split("(", 1)[0]
    if "=" in before_parameters:
        return "other"   # a variable's initializer, a lambda's included
    if SCOPE_WORDS.search(before_parameters):
        return "scope"
    return "function"


def without_macro_lines(head):
    """The head without the lines before its last one that call a macro
    (an all-capitals name and its arguments, with no semicolon after it)."""
    lines = head.rstrip().split("\n")
    return "\n".join([l for l in lines[:-1] if not MACRO_LINE.match(l)] + lines[-1:])


def function_name(head):
    head = without_macro_lines(head)
    head = re.sub(r"\boperator\s*\(\s*\)", "operator()", head)
    match = re.search(r"([~\w:]*(?:operator\s*[^\s(]+|operator\(\))?)\s*\(", head)
    if match:
        name = match.group(1).strip()
        if name:
            return name
    return head.strip().split("\n")[-1][:60]


def parameter_line(head, head_start_line):
    """The line of the head's parameter list: its first '(' outside the
    macro lines before it."""
    lines = head.rstrip().split("\n")
    for offset, line in enumerate(lines):
        if "(" in line and (offset == len(lines) - 1 or not MACRO_LINE.match(line)):
            return head_start_line + offset
    return head_start_line


def functions(text):
    """(name, first line, last line) of every function body in the text."""
    code = blank_out(text)
    found = []
    stack = []   # 'scope', 'function' or 'other' per open brace
    head_begin = 0
    function_start = None
    line = 1
    head_line = 1
    i = 0
    while i < len(code):
        c = code[i]
        if c == "\n":
            line += 1
        elif c == "{":
            inside = any(k != "scope" for k in stack)
            if inside:
                stack.append("inner")
            else:
                head = code[head_begin:i]
                kind = classify(head)
                stack.append(kind)
                if kind == "function":
                    skipped = len(head) - len(head.lstrip())
                    first = head_line + head[:skipped].count("\n")
                    function_start = (function_name(head.strip()), parameter_line(head.strip(), first))
            head_begin = i + 1
            head_line = line
        elif c == "}":
            kind = stack.pop() if stack else "scope"
            if kind == "function" and function_start:
                found.append((function_start[0], function_start[1], line))
                function_start = None
            head_begin = i + 1
            head_line = line
        elif c == ";" and not any(k != "scope" for k in stack):
            head_begin = i + 1
            head_line = line
        elif c == ":" and not any(k != "scope" for k in stack):
            # An access specifier ends a head; a scope's '::' and an
            # initializer list's ':' do not.
            before = code[head_begin:i].strip()
            if before in ("public", "protected", "private") and code[i + 1:i + 2] != ":":
                head_begin = i + 1
                head_line = line
        i += 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--limit", type=int, default=150)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    over, counted = [], 0
    for folder in args.folders:
        if not os.path.isdir(folder):
            print(f"{folder}: no such folder", file=sys.stderr)
            return 2
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.normpath(os.path.join(root, name))
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for function, first, last in functions(text):
                    counted += 1
                    length = last - first + 1
                    if length > args.limit:
                        over.append((path, first, function, length))
    for path, first, function, length in sorted(over):
        print(f"{path}:{first}: {function} is {length} lines long, over the limit of {args.limit}")
    if over:
        print(f"{len(over)} of {counted} functions over {args.limit} lines; split them into their steps")
        return 1
    print(f"{counted} functions, none over {args.limit} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
