#!/usr/bin/env python3
"""Rewrite the measured tables of docs/RELIABILITY.md from the last runs.

    tools/reliability_report.py

reads build-fuzz/long/*.log (tools/fuzz.sh long SECONDS), build-fuzz/coverage.txt
(tools/fuzz.sh coverage), the crash files in build-fuzz/crashes/, and
build/soak.log and build-asan/soak.log (tools/soak.sh), and replaces the text
between the <!-- fuzz:begin --> / <!-- fuzz:end --> and <!-- soak:begin --> /
<!-- soak:end --> markers. Everything else in the file is left as written.
"""
import datetime
import glob
import os
import platform
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOC = os.path.join(ROOT, "docs", "RELIABILITY.md")


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def fuzz_table():
    logs = sorted(glob.glob(os.path.join(ROOT, "build-fuzz", "long", "fuzz_*.log")))
    if not logs:
        sys.exit("reliability_report: no build-fuzz/long/*.log; run tools/fuzz.sh long SECONDS first")
    # The files each target exists to read (tools/fuzz.sh coverage lists every file it reached).
    readers = {
        "fuzz_bitmap": ["platform/core/bmp.cpp", "draw/objects.cpp"],
        "fuzz_decoders": ["platform/core/bmp.cpp", "platform/core/riff.cpp"],
        "fuzz_wave": ["platform/core/riff.cpp", "sound/objects.cpp"],
        "fuzz_sound_pack": ["sound/pack.cpp"],
        "fuzz_stream": ["sound/stream.cpp"],
        "fuzz_small_files": ["system/files.cpp"],
        "fuzz_graphics_pack": ["draw/pack.cpp"],
        "fuzz_midi": ["platform/core/midi_file.cpp", "sound/midi.cpp"],
        "fuzz_text_layout": ["draw/text/layout.cpp"],
    }
    coverage = {}
    cov_path = os.path.join(ROOT, "build-fuzz", "coverage.txt")
    if os.path.exists(cov_path):
        for line in open(cov_path):
            parts = line.split()
            if len(parts) != 4 or parts[2] != "lines":
                continue
            for reader in readers.get(parts[0], []):
                if parts[1].endswith("/" + reader) or parts[1] == reader:
                    coverage.setdefault(parts[0], []).append(f"`{reader}` {parts[3]}")
    crashes = [os.path.basename(p) for p in glob.glob(os.path.join(ROOT, "build-fuzz", "crashes", "*"))]
    rows = ["| Target | Executions | Seconds | Execs/s | Edges reached | Lines of its readers covered | Findings |",
            "|---|---|---|---|---|---|---|"]
    for log in logs:
        target = os.path.basename(log)[:-4]
        text = open(log, errors="replace").read()
        execs = re.findall(r"stat::number_of_executed_units: (\d+)", text)
        cov = re.findall(r"cov: (\d+)", text)
        took = re.findall(r"Done (\d+) runs in (\d+) second", text)
        found = [c for c in crashes if c.startswith(target + "-")]
        finding = "none" if not found and "ERROR" not in text else ", ".join(found) or "see log"
        rate = f"{int(execs[-1]) // max(1, int(took[-1][1])):,}" if execs and took else "?"
        rows.append(f"| `{target}` | {int(execs[-1]):,} | {took[-1][1] if took else '?'} | "
                    f"{rate} | {cov[-1] if cov else '?'} | "
                    f"{'; '.join(coverage.get(target, ['not measured']))} | {finding} |")
    when = datetime.datetime.fromtimestamp(max(os.path.getmtime(p) for p in logs)).strftime("%Y-%m-%d")
    head = (f"One run of `tools/fuzz.sh long`, {when}, {cpu_model()}, {os.cpu_count()} cores, two "
            "targets at a time (on a machine that was running other builds too). Edges: the coverage "
            "points libFuzzer reached in the whole program. ")
    head += ("Lines: `tools/fuzz.sh coverage` over the seeds and the corpus that run kept."
             if coverage else "Lines of the readers: not measured in this run (`tools/fuzz.sh coverage` "
             "measures them).")
    return head + "\n\n" + "\n".join(rows)


def soak_table():
    rows = ["| Build | Frames | Exit | Seconds | Peak memory after 20 000 frames | Peak memory at the end | Leaks |",
            "|---|---|---|---|---|---|---|"]
    for build, label in (("build", "RelWithDebInfo"), ("build-asan", "ASan + UBSan, leak check at exit")):
        path = os.path.join(ROOT, build, "soak.log")
        if not os.path.exists(path):
            rows.append(f"| {label} | not run | | | | | |")
            continue
        text = open(path, errors="replace").read()
        mem = re.findall(r"memory after frame (\d+): peak (\d+) kB", text)
        end = re.findall(r"soak: frames (\d+) exit (\d+) seconds (\d+)", text)
        frames, code, secs = end[-1] if end else ("?", "?", "?")
        peaks = {int(f): int(p) for f, p in mem}
        first = f"{peaks[20000]:,} kB" if 20000 in peaks else "?"
        last = f"{peaks[max(peaks)]:,} kB" if peaks else "?"
        leaks = "LeakSanitizer report" if "LeakSanitizer" in text else ("none reported" if build == "build-asan" else "not checked")
        rows.append(f"| {label} | {frames} | {code} | {secs} | {first} | {last} | {leaks} |")
    return "\n".join(rows)


def replace(text, name, body):
    begin, end = f"<!-- {name}:begin -->", f"<!-- {name}:end -->"
    if begin not in text or end not in text:
        sys.exit(f"reliability_report: the markers {begin} {end} are missing")
    a = text.index(begin) + len(begin)
    b = text.index(end)
    return text[:a] + "\n" + body + "\n" + text[b:]


def main():
    text = open(DOC).read()
    text = replace(text, "fuzz", fuzz_table())
    text = replace(text, "soak", soak_table())
    open(DOC, "w").write(text)
    print("reliability_report: docs/RELIABILITY.md rewritten")


if __name__ == "__main__":
    main()
