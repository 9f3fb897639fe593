#!/usr/bin/env python3
"""Fails when a source file under src/ is over 500 lines or a function in it is over
60 lines (its signature to its closing brace).

    python3 cmake/check_sizes.py SOURCE_DIR

Functions are found by their braces: a block opened after a closing parenthesis
(a parameter list, perhaps followed by const, noexcept, an initialiser list or a
trailing return type) at a brace depth where no other function is open, whatever
comes before the name (extern "C", a return type such as struct X*). The braces of
a constructor's member initialisers (x_{a}) belong to its head, not its body. A
lambda that initialises a variable at namespace scope (a table made by
= []{...}()) counts as a function of that name. Lambdas inside a function count
towards it. Type definitions (struct alignas(8) S {...}) are not functions. Strings,
characters and comments are skipped.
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


# A function's name, its parameter list, then qualifiers, an initialiser list or a
# trailing return type, up to the brace.
FUNCTION_HEAD = re.compile(r"([~\w:<>=!+\-*/\[\]&|^%]+)\s*\([^;]*\)[^;()]*$")
# A type's definition: the keyword, attributes, the name, final, the bases.
TYPE_HEAD = re.compile(r"^(template\s*<.*>\s*)?(struct|class|union|enum(\s+(class|struct))?)\s+"
                       r"((alignas|__attribute__|__declspec)\s*\(\(?[^()]*\)?\)\s*|\[\[[^\]]*\]\]\s*)*"
                       r"[\w:]*(\s+final)?\s*(:[^(){}]*)?$")
# A variable at namespace scope initialised by a lambda: name = [captures](parameters).
LAMBDA_HEAD = re.compile(r"([\w:]+)\s*(\[[^\]]*\])?\s*=\s*\[[^\]]*\]\s*(\([^;]*\))?[^;(){}=]*$")
# A constructor's head inside its initialiser list: after ") :" and right after a
# member's (or a base's) name, where a brace opens that member's initialiser.
INITIALISER_BRACE = re.compile(r"\)[^;(){}:]*:(?!:)[^;]*[\w>]$")


def function_named(flat):
    """The name of the function whose body opens after `flat` (a head on one line), or
    None when the brace opens something else."""
    if re.match(r"^(namespace|inline\s+namespace)\b", flat) or TYPE_HEAD.match(flat):
        return None
    lam = LAMBDA_HEAD.search(flat)
    if lam:
        return lam.group(1)
    m = FUNCTION_HEAD.search(flat)
    if not m or re.search(r"\b(if|for|while|switch|catch)\s*\(", flat[: m.start() + 1]):
        return None
    return m.group(1)


def functions(text):
    """(name, first line, last line) of each function defined in text."""
    code = without_directives(strip(text))
    found = []
    stack = []  # for each open brace: (kind, start line, name), kind "function", "initialiser" or ""
    inside_function = 0
    statement_start = 0
    for i, c in enumerate(code):
        if c == "{":
            head = code[statement_start:i]
            flat = " ".join(head.split())
            kind = ""
            name = None
            if inside_function == 0 and INITIALISER_BRACE.search(flat) and FUNCTION_HEAD.search(
                    flat[: flat.rfind(")") + 1]):
                # A member initialiser: the head runs on to the body.
                stack.append(("initialiser", 0, ""))
                continue
            if inside_function == 0:
                name = function_named(flat)
                kind = "function" if name is not None else ""
            start = code.count("\n", 0, statement_start + len(head) - len(head.lstrip())) + 1
            stack.append((kind, start, name or ""))
            if kind == "function":
                inside_function += 1
            statement_start = i + 1
        elif c == "}":
            if stack:
                kind, start, name = stack.pop()
                if kind == "initialiser":
                    continue
                if kind == "function":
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
    long_body = "".join(f"  x += {k};\n" for k in range(68))  # with its head and brace, 70 lines
    members = "".join(f"  int m{k};\n" for k in range(68))
    cases = [
        ("int f(int x) {\n" + body + "  return x;\n}\n", True),                 # 61 lines
        ("int f(int x) {\n" + body[:-11] + "  return x;\n}\n", False),          # 60 lines
        ("struct S {\n  int g() const {\n" + body + "    return 0;\n  }\n};\n", True),
        ("#if defined(X)\nint a;\n#endif\n" * 170, True),                        # 510 lines
        ('const char* t = "{ (x) {";\nvoid f() {\n  // }\n}\n', False),
        # The four forms a 70-line function once hid in.
        ('extern "C" int f(int x) {\n' + long_body + "}\n", True),
        ("struct X* f(int x) {\n" + long_body + "}\n", True),
        ("S::S(int a) : x_{a}, y_{a} {\n" + long_body + "}\n", True),
        ("S::S(int a) : x_(a), y_{a}, B<int>{a} {\n" + long_body + "}\n", True),
        ("const auto kTable = [] {\n" + long_body + "  return x;\n}();\n", True),
        ("static const Table table = [](int x) {\n" + long_body + "}(1);\n", True),
        # Not functions, or short ones, whatever their neighbours.
        ('extern "C" {\nint f(int x) {\n  return x;\n}\n' + members + "}\n", False),
        ("struct alignas(8) S {\n" + members + "};\n", False),
        ("enum class E : unsigned {\n" + members.replace("int ", "").replace(";", ",") + "};\n", False),
        ("S::S(int a) : x_{a} {}\nint f() {\n  return 0;\n}\n" + members, False),
        ("namespace {\nconst int kTable[] = {\n" + "1,\n" * 70 + "};\n}\n", False),
    ]
    failures = 0
    for text, should_fail in cases:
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
