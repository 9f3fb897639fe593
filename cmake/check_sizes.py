#!/usr/bin/env python3
"""Fails when a source file under src/ is over 500 lines or a function in it is over
60 lines (its signature to its closing brace).

    python3 cmake/check_sizes.py SOURCE_DIR

Functions are found by their braces: a block opened after a closing parenthesis
(a parameter list, perhaps followed by const, noexcept, an initialiser list or a
trailing return type) at a brace depth where no other function is open. Lambdas
inside a function count towards it. Strings, characters and comments are skipped.
"""
import os
import re
import sys

MAX_FILE_LINES = 500
MAX_FUNCTION_LINES = 60


def strip(text):
    """The text with comments, strings and characters blanked, newlines kept."""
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
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def without_directives(code):
    """The code with preprocessor lines (and their continuations) blanked."""
    lines = code.split("\n")
    continued = False
    for k, line in enumerate(lines):
        if continued or line.lstrip().startswith("#"):
            continued = line.rstrip().endswith("\\")
            lines[k] = " " * len(line)
    return "\n".join(lines)


def functions(text):
    """(name, first line, last line) of each function defined in text."""
    code = without_directives(strip(text))
    found = []
    stack = []  # for each open brace: (is_function, start line, name)
    inside_function = 0
    statement_start = 0
    for i, c in enumerate(code):
        if c == "{":
            head = code[statement_start:i]
            is_function = False
            name = ""
            if inside_function == 0:
                flat = " ".join(head.split())
                m = re.search(r"([~\w:<>=!+\-*/\[\]&|^%]+)\s*\([^;]*\)[^;()]*$", flat)
                if m and not re.match(r"^\s*(namespace|struct|class|enum|union|extern)\b", flat):
                    if not re.search(r"\b(if|for|while|switch|catch)\s*\(", flat[: m.start() + 1]):
                        is_function = True
                        name = m.group(1)
            start = code.count("\n", 0, statement_start + len(head) - len(head.lstrip())) + 1
            stack.append((is_function, start, name))
            if is_function:
                inside_function += 1
            statement_start = i + 1
        elif c == "}":
            if stack:
                is_function, start, name = stack.pop()
                if is_function:
                    inside_function -= 1
                    found.append((name, start, code.count("\n", 0, i) + 1))
            statement_start = i + 1
        elif c == ";" and inside_function == 0:
            statement_start = i + 1
        elif c == ";":
            statement_start = i + 1
    return found


def self_test():
    """The check on made-up trees: it must catch what it is for, and only that."""
    import tempfile
    body = "".join(f"  x += {k};\n" for k in range(58))
    cases = [
        ("int f(int x) {\n" + body + "  return x;\n}\n", 0),                 # 61 lines
        ("int f(int x) {\n" + body[:-11] + "  return x;\n}\n", 0),           # 60 lines
        ("struct S {\n  int g() const {\n" + body + "    return 0;\n  }\n};\n", 0),
        ("#if defined(X)\nint a;\n#endif\n" * 170, 0),                        # 510 lines
        ('const char* t = "{ (x) {";\nvoid f() {\n  // }\n}\n', 0),
    ]
    expected = [True, False, True, True, False]
    failures = 0
    for (text, _), should_fail in zip(cases, expected):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src"))
            with open(os.path.join(root, "src", "a.cpp"), "w") as f:
                f.write(text)
            failed = run(root, quiet=True) != 0
        if failed != should_fail:
            failures += 1
            print(f"self-test: {'missed' if should_fail else 'wrongly reported'}: {text[:40]!r}")
    return 1 if failures else 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test()
    return run(sys.argv[1] if len(sys.argv) > 1 else ".")


def run(source_dir, quiet=False):
    root = os.path.join(source_dir, "src")
    problems = []
    for folder, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            shown = os.path.relpath(path, os.path.dirname(root))
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            lines = text.count("\n")
            if lines > MAX_FILE_LINES:
                problems.append(f"{shown}: {lines} lines (at most {MAX_FILE_LINES})")
            for function, first, last in functions(text):
                if last - first + 1 > MAX_FUNCTION_LINES:
                    problems.append(f"{shown}:{first}: {function} has {last - first + 1} lines "
                                    f"(at most {MAX_FUNCTION_LINES})")
    if not quiet:
        for problem in problems:
            print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
