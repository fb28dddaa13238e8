#!/usr/bin/env python3
"""Checks that the layers point one way.

Two graphs are read: the include graph of the sources (each quoted include of a file of another
folder), and the link-level graph of the built objects (each undefined symbol of an object resolved
to the object that defines it, a strong definition before a weak one). An edge from a lower layer
to a higher one, or between two folders of the same height that are not the same folder, is
reported with the files that make it. The objects are those the build's compile_commands.json
names (tests, benchmarks and fuzz targets left out; the executable's read with the libraries'), so
an object left behind by a moved file is not read; the objects of the sources the build generates
(moc, uic, rcc, the language table) count as their target's folder, and a precompiled header's
includes as the includes of its target's folder.

  scripts/layers.py [--build BUILD] [--includes-only] [--edges]

Exits 1 when an edge points the wrong way, 2 when the build cannot be read in full: no build
folder, no compile commands, or an object (or precompiled header) that the compile commands name
and the build has not made, named in the message. The test LayersPointOneWay runs it over the
build.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The folders from the bottom up; a folder may use those of lower height and itself. A longer
# prefix wins over a shorter one. The engines stand below the windows: the tool-path and nesting
# engines below machine/, and the windows of each engine in dialogs/, above the dialogs they
# embed. Two engines stand above machine/, as they read its files: vision/ reads the machine's
# parameter files and the card's pose for its cameras, and serial/core/ reads the machine's INI
# helper, value ranges and point measures for the projector's settings and calibration.
LAYERS = [
    (0, "platform/"),
    (1, "base/"),
    (2, "geometry/"),
    (3, "collide/"),
    (3, "partition/"),
    (4, "slic3r/"),
    (5, "toolpath/"),
    (6, "nest/"),
    (7, "io/"),
    (8, "machine/"),
    (9, "vision/"),
    (9, "serial/core/"),
    (10, "app/"),
    (11, "controls/"),
    (12, "view/"),
    (13, "dialogs/serial/"),
    (14, "dialogs/"),
    (15, "dialogs/toolpath/"),
    (15, "dialogs/nest/"),
    (15, "dialogs/vision/"),
    (16, "ui/"),
]

SOURCE_FOLDERS = sorted({p.split("/")[0] for _, p in LAYERS})


def unit_of(path):
    best = None
    for height, prefix in LAYERS:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[1])):
            best = (height, prefix)
    return best


def allowed(src, dst):
    # A folder inside another (dialogs/vision/ in dialogs/) is a library of its own: it may use the
    # one it sits in only when that stands lower, as any other folder.
    return src[1] == dst[1] or dst[0] < src[0]


def include_edges(root=ROOT):
    edges = collections.defaultdict(list)
    pattern = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    for top in SOURCE_FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".hpp", ".hxx", ".inl", ".cpp", ".cc", ".cxx")):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root)
                src = unit_of(rel)
                if src is None:
                    continue
                with open(full, encoding="utf-8", errors="replace") as text:
                    for line in text:
                        m = pattern.match(line)
                        if not m:
                            continue
                        dst = unit_of(m.group(1))
                        if dst is None or allowed(src, dst):
                            continue
                        edges[(src[1], dst[1])].append(f"{rel} includes {m.group(1)}")
    return edges


def inside(path, folder):
    return os.path.commonpath([os.path.abspath(path), os.path.abspath(folder)]) == os.path.abspath(folder)


def compiled(build, root=ROOT):
    """What the build's compile commands make for the program's libraries and executable (tests,
    benchmarks and fuzz targets left out), read from compile_commands.json, so that an object left
    behind by a file that moved or went away is not read. Each is (output, name, place, kind): the
    place is the path whose folder the output belongs to, the source itself, or for a source the
    build generates (moc, uic and rcc output under <target>_autogen/, the precompiled header) the
    folder of the target, read from the output's path <folder>/CMakeFiles/<target>.dir/. The kind
    is "object", or "pch" for a precompiled header (GCC's .gch, no symbols to read), whose includes
    count as the target's."""
    commands = os.path.join(build, "compile_commands.json")
    with open(commands, encoding="utf-8") as text:
        entries = json.load(text)
    made = []
    output = re.compile(r"(?:^|\s)-o\s+(\S+)")
    for entry in entries:
        directory = entry.get("directory", build)
        out = entry.get("output")
        if out is None and "arguments" in entry:
            arguments = entry["arguments"]
            out = next((b for a, b in zip(arguments, arguments[1:]) if a == "-o"), None)
        if out is None:
            m = output.search(entry.get("command", ""))
            out = m.group(1) if m else None
        if out is None:
            continue
        obj = os.path.normpath(os.path.join(directory, out))
        if "/CMakeFiles/" not in obj or ".dir/" not in obj:
            continue
        if not inside(obj, build):
            continue
        folder, rest = ("/" + os.path.relpath(obj, build)).split("/CMakeFiles/", 1)
        folder = folder.lstrip("/")
        target = rest.split(".dir/", 1)[0]
        # The program's own targets, its executable with them; the tests' and benchmarks' are not.
        if folder.split("/")[0] in ("tests", "bench") or target.startswith(("ruviri_test", "ruviri_bench")):
            continue
        source = os.path.normpath(os.path.join(directory, entry["file"]))
        if inside(source, build) or not inside(source, root):
            place = folder + "/"
        else:
            place = os.path.relpath(source, root)
            if place.startswith(("tests/", "bench/")):
                continue
        name = os.path.relpath(source, root) if inside(source, root) else source
        kind = "pch" if os.path.basename(source).startswith("cmake_pch") else "object"
        made.append((obj, name, place, kind))
    return made


def objects(build, root=ROOT):
    """The objects of the program's libraries and executable, as (object, name, place)."""
    return [(obj, name, place) for obj, name, place, kind in compiled(build, root) if kind == "object"]


def missing(build, root=ROOT):
    """What the compile commands name for the program but the build has not made (a
    partial build, or one that failed): such a build cannot be checked in full."""
    return [obj for obj, _, _, _ in compiled(build, root) if not os.path.isfile(obj)]


def pch_include_edges(build, root=ROOT):
    """A precompiled header is included by every source of its target: its includes are the
    target folder's."""
    edges = collections.defaultdict(list)
    pattern = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    for _, name, place, kind in compiled(build, root):
        header = os.path.splitext(os.path.join(root, name))[0]
        src = unit_of(place)
        if kind != "pch" or src is None or not os.path.isfile(header):
            continue
        with open(header, encoding="utf-8", errors="replace") as text:
            for line in text:
                m = pattern.match(line)
                if not m:
                    continue
                included = m.group(1)
                if os.path.isabs(included):
                    if not inside(included, root):
                        continue
                    included = os.path.relpath(included, root)
                dst = unit_of(included)
                if dst is None or allowed(src, dst):
                    continue
                edges[(src[1], dst[1])].append(
                    f"{os.path.relpath(header, root)} (precompiled for {place}) includes {included}")
    return edges


# nm's kinds (upper case: global). A strong definition is the one the linker takes; a weak one
# (an inline function, a template instance, a vtable or type info, a static of an inline function:
# W, V, u, and C for a common symbol) may be emitted by every object that uses it, and the linker
# takes any of them when no strong one exists. w and v are weak references.
STRONG = set("TDBRGSAi")
WEAK = set("WVuC")
UNDEFINED = set("Uwv")


def parse_nm(text):
    """The strong definitions, the weak definitions and the undefined symbols of nm's POSIX output;
    local symbols (lower case t, d, b, r...) are not seen by other objects and are left out."""
    strong, weak, undefined = set(), set(), set()
    for line in text.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind in UNDEFINED:
            undefined.add(name)
        elif kind in STRONG:
            strong.add(name)
        elif kind in WEAK:
            weak.add(name)
    return strong, weak, undefined


def symbols(path):
    out = subprocess.run(["nm", "--format=posix", path], capture_output=True, text=True, check=True).stdout
    return parse_nm(out)


def resolve(src, strong, weak):
    """The definer that a use from unit src is an edge to, or None when it is no edge. The linker
    takes a strong definition first: with one, the use goes where it is (of several, which would
    clash at the link, one the user may use is taken). With none, any weak definition serves, and
    the same inline function or template instance is emitted by every object that uses it; so a
    weak definition in the user's own folder or a lower one is no edge, and a symbol defined weakly
    only in higher folders is one, to the lowest of them. strong and weak are lists of
    (unit, object) of the definers."""
    definers = strong or weak
    if not definers:
        return None
    if any(unit is not None and allowed(src, unit) for unit, _ in definers):
        return None
    placed = [d for d in definers if d[0] is not None]
    if not placed:
        return None
    return min(placed, key=lambda d: (d[0][0], d[0][1], d[1]))


def call_edges(read):
    """The wrong-way calls of objects read as (name, unit, (strong, weak, undefined))."""
    strong_by, weak_by = collections.defaultdict(list), collections.defaultdict(list)
    for rel, unit, (strong, weak, _) in read:
        for name in strong:
            strong_by[name].append((unit, rel))
        for name in weak:
            weak_by[name].append((unit, rel))
    edges = collections.defaultdict(list)
    for rel, src, (_, _, undefined) in read:
        if src is None:
            continue
        for name in sorted(undefined):
            where = resolve(src, strong_by.get(name, []), weak_by.get(name, []))
            if where is not None:
                edges[(src[1], where[0][1])].append((rel, where[1], name))
    return edges


def link_edges(build, root=ROOT):
    found = objects(build, root)
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        read = list(pool.map(lambda item: symbols(item[0]), found))
    return len(found), call_edges([(rel, unit_of(place), syms) for (_, rel, place), syms in zip(found, read)])


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return out.splitlines()


def report_includes(inc, edges):
    print(f"include graph: {sum(len(v) for v in inc.values())} includes point the wrong way")
    for (src, dst), items in sorted(inc.items()):
        print(f"  {src} -> {dst}: {len(items)}")
        for item in items if edges else items[:3]:
            print(f"      {item}")
    return bool(inc)


def check(build, root=ROOT, includes_only=False, edges=False):
    """Prints both graphs' wrong-way edges; returns the exit code."""
    inc = include_edges(root)
    if includes_only:
        return 1 if report_includes(inc, edges) else 0
    problem = None
    if not os.path.isdir(build):
        problem = f"no build folder at {build}: build first, or pass --includes-only"
    elif not os.path.isfile(os.path.join(build, "compile_commands.json")):
        problem = f"no compile_commands.json in {build}: configure it with CMake first"
    else:
        for pair, items in pch_include_edges(build, root).items():
            inc[pair].extend(items)
    bad = report_includes(inc, edges)
    if problem is None:
        absent = missing(build, root)
        if absent:
            shown = "\n  ".join(os.path.relpath(obj, build) for obj in absent[:10])
            more = f"\n  and {len(absent) - 10} more" if len(absent) > 10 else ""
            problem = (f"{len(absent)} of the objects that {build}/compile_commands.json names are not "
                       f"built, so the calls cannot all be read: build all targets first\n  {shown}{more}")
    if problem:
        print(problem, file=sys.stderr)
        return 2
    count, link = link_edges(build, root)
    if count == 0:
        print(f"no built object of the program's libraries in {build}: build first", file=sys.stderr)
        return 2
    wrong = sum(len(v) for v in link.values())
    print(f"link-level graph: {count} objects read, {wrong} calls point the wrong way")
    for (src, dst), items in sorted(link.items()):
        bad = True
        pairs = sorted({(a, b) for a, b, _ in items})
        print(f"  {src} -> {dst}: {len(items)} symbols, {len(pairs)} object pairs")
        shown = items if edges else items[:3]
        for (a, b, _), name in zip(shown, demangle([n for _, _, n in shown])):
            print(f"      {a} -> {b}: {name}")
    return 1 if bad else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--includes-only", action="store_true")
    parser.add_argument("--edges", action="store_true", help="list every file pair, not one per folder pair")
    args = parser.parse_args()
    return check(args.build, ROOT, args.includes_only, args.edges)


if __name__ == "__main__":
    sys.exit(main())
