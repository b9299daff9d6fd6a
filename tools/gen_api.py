#!/usr/bin/env python3
"""tools/gen_api.py - write docs/API.md, the one-page index of the engine's
public functions, from the public headers.

    tools/gen_api.py            rewrite docs/API.md
    tools/gen_api.py --check    exit 1 when docs/API.md is not what the headers give
    tools/gen_api.py --stdout   print the index

The public headers are the ones the install step copies as roots: every
header of system/, draw/, sound/ and input/ except those the install rules
filter out of OV_PUBLIC_ROOTS in CMakeLists.txt (the patterns are read from
there, so the two never disagree), and the headless controls
platform/headless/headless.h. Every
function declared outside a `detail` namespace and outside a record is
of the engine's namespaces listed with its comment: the comment at the end of its declaration, else the
first sentence of the comment block just above it.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "docs" / "API.md"
MODULE_DIRS = ["system", "draw", "sound", "input"]
EXTRA_HEADERS = ["platform/headless/headless.h"]


def excluded_patterns():
    """The patterns the install rules drop from the public roots."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    variables = dict(re.findall(r'set\((\w+)\s+"((?:[^"\\]|\\.)*)"\)', text))
    patterns = []
    for raw in re.findall(r'list\(FILTER\s+OV_PUBLIC_ROOTS\s+EXCLUDE\s+REGEX\s+"((?:[^"\\]|\\.)*)"\)', text):
        raw = re.sub(r"\$\{(\w+)\}", lambda m: variables.get(m.group(1), ""), raw)
        patterns.append(re.compile(raw.replace("\\\\", "\\")))
    if not patterns:
        sys.exit("gen_api: no exclusions of OV_PUBLIC_ROOTS in CMakeLists.txt")
    return patterns


def public_headers():
    patterns = excluded_patterns()
    found = []
    for d in MODULE_DIRS:
        for p in sorted((ROOT / d).rglob("*.h")):
            rel = p.relative_to(ROOT).as_posix()
            if not any(pat.search(rel) for pat in patterns):
                found.append(rel)
    return found + [h for h in EXTRA_HEADERS if (ROOT / h).exists()]


def first_sentence(text):
    m = re.match(r"(.+?\.)(\s|$)", text)
    return m.group(1) if m else text


def parse(path):
    """The header's summary line and its functions: (signature, comment)."""
    lines = (ROOT / path).read_text(encoding="utf-8").splitlines()
    summary = ""
    if lines and lines[0].startswith("//"):
        summary = re.sub(r"^//\s*\S+\s*-\s*", "", lines[0]).strip()
        i = 1
        while i < len(lines) and lines[i].startswith("//") and lines[i][2:].strip() and not summary.endswith("."):
            summary += " " + lines[i][2:].strip()
            i += 1
    namespaces = []      # (name, brace depth when opened)
    depth = 0            # braces open
    skip_until = None    # depth at which a record or body ends
    block = []           # comment block just above
    statement = []       # lines of the declaration being read
    functions = []
    for raw in lines:
        line = raw.strip()
        code, _, trailing = line.partition("//")
        code = code.strip()
        if skip_until is not None:
            depth += code.count("{") - code.count("}")
            if depth <= skip_until:
                skip_until = None
            continue
        if not code:
            if line.startswith("//") and not statement:
                block.append(line[2:].strip())
            elif not line:
                block = []
            continue
        m = re.match(r"namespace\s+([\w:]+)\s*\{", code)
        if m:
            namespaces.append((m.group(1), depth))
            depth += 1
            block = []
            continue
        if code.startswith("}") and not statement:
            depth -= 1
            if namespaces and namespaces[-1][1] == depth:
                namespaces.pop()
            block = []
            continue
        if code.startswith("#"):
            block = []
            continue
        if not statement and re.match(r"(struct|class|enum|union)\b", code) and not code.endswith(";"):
            opened = code.count("{") - code.count("}")
            if opened > 0:
                skip_until = depth
                depth += opened
            block = []
            continue
        statement.append((code, trailing.strip()))
        joined = " ".join(c for c, _ in statement)
        if not (joined.endswith(";") or joined.endswith("{") or joined.endswith("}")):
            continue
        comments = [t for _, t in statement if t]
        statement = []
        ns = "::".join(n for n, _ in namespaces)
        body_opened = joined.count("{") - joined.count("}")
        if body_opened > 0:
            skip_until = depth
            depth += body_opened
        if not ns or "detail" in ns.split("::") or "(" not in joined:
            block = []
            continue
        if re.match(r"(extern|using|typedef|static_assert|return|friend)\b", joined) or "constexpr" in joined.split("(")[0]:
            block = []
            continue
        head = joined.split("(")[0].split()
        if len(head) < 2 and "operator" not in joined:
            block = []
            continue
        signature = re.sub(r"\s*(\{.*|;)$", "", joined)
        signature = re.sub(r"\s+", " ", signature)
        name = head[-1].lstrip("*&")
        qualified = f"{ns}::{name}" if ns else name
        signature = signature.replace(" " + head[-1] + "(", " " + head[-1].replace(name, qualified) + "(", 1)
        comment = " ".join(comments) if comments else first_sentence(" ".join(block))
        functions.append((signature, comment))
        block = []
    return summary, functions


def render():
    out = [
        "# The engine's public functions",
        "",
        "Every function an application can call, by header, with its comment. This page is",
        "generated by `tools/gen_api.py` from the public headers (the ones `cmake --install`",
        "copies) and checked by CI; edit the headers, then run the script. Engine-wide",
        "variables, records and limits are in the headers themselves; [GUIDE.md](GUIDE.md)",
        "explains how they fit together.",
        "",
    ]
    for header in public_headers():
        summary, functions = parse(header)
        if not functions:
            continue
        out.append(f"## `{header}`")
        out.append("")
        if summary:
            out.append(summary)
            out.append("")
        for signature, comment in functions:
            out.append(f"- `{signature}`" + (f" — {comment}" if comment else ""))
        out.append("")
    return "\n".join(out)


def main(argv):
    text = render()
    if "--stdout" in argv:
        sys.stdout.write(text)
        return 0
    if "--check" in argv:
        current = OUTPUT.read_text(encoding="utf-8") if OUTPUT.exists() else ""
        if current != text:
            print("gen_api: docs/API.md is not current; run tools/gen_api.py and commit it", file=sys.stderr)
            return 1
        print("gen_api: docs/API.md is current")
        return 0
    OUTPUT.write_text(text, encoding="utf-8")
    print(f"gen_api: wrote {OUTPUT.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
