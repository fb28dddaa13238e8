#!/usr/bin/env python3
"""Checks that the layers point one way.

Two graphs are read: the include graph of the sources (each include, quoted or in angle brackets,
of a file of another folder, found as the compiler finds it), and the link-level graph of the built
objects (each undefined symbol of an object resolved to the object that defines it, a strong
definition before a weak one). An edge from a lower layer to a higher one, or between two folders
of the same height that are not the same folder, is reported with the files that make it. The
objects are those the build's compile_commands.json names (tests, benchmarks and fuzz targets left
out, and counted; the executable's read with the libraries'), so an object left behind by a moved
file is not read; the objects of the sources the build generates (moc, uic, rcc, the language
table) count as their target's folder, and a precompiled header's includes as the includes of its
target's folder, found in that target's include folders.

  scripts/layers.py [--build BUILD] [--includes-only] [--edges]

Exits 1 when an edge points the wrong way, 2 when the tree or the build cannot be read in full,
naming what: a source in a folder that no layer places, no build folder, no compile commands, a
compile command whose output is not named or lies outside a target's folder of the build, or an
object, precompiled header or the header it is made from that the compile commands name and the
build has not made. The test LayersPointOneWay runs it over the build.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The folders from the bottom up, one row per height; a folder may use those of lower rows and
# itself, and the folders of one row stand at the same height and use neither each other. A longer
# prefix wins over a shorter one. The engines stand below the windows: the tool-path and nesting
# engines below machine/, and the windows of each engine in dialogs/, above the dialogs they
# embed. Two engines stand above machine/, as they read its files: vision/ reads the machine's
# parameter files and the card's pose for its cameras, and serial/core/ reads the machine's INI
# helper, value ranges and point measures for the projector's settings and calibration. The
# folders of platform/, and the folders of the geometry, io, machine and app libraries, have rows
# of their own in the order of their includes: io/'s own files stand below its two folders, and
# machine/'s and app/'s own files (links and start-up at the root of the library) above theirs.
ROWS = [
    ("platform/mfc/",),
    ("platform/win/",),
    ("platform/gts/",),
    ("platform/nestkernel/",),
    ("platform/isolation/",),
    ("platform/pdfconv/",),
    ("platform/excel/",),
    ("platform/clipperx/",),
    ("platform/halcon/",),
    ("platform/camsim/",),
    ("platform/mvcam/",),
    ("platform/videocap/",),
    ("platform/axcamera/",),
    ("platform/x11/",),
    ("base/",),
    ("geometry/settings/",),
    ("geometry/math/",),
    ("geometry/entities/",),
    ("geometry/polyline/",),
    ("geometry/records/",),
    ("geometry/curve/",),
    ("geometry/",),
    ("collide/", "partition/"),
    ("slic3r/",),
    ("toolpath/",),
    ("nest/",),
    ("io/",),
    ("io/import/",),
    ("io/export/",),
    ("machine/parameters/",),
    ("machine/card/",),
    ("machine/measure/",),
    ("machine/card/io/",),
    ("machine/card/motion/",),
    ("machine/card/homing/",),
    ("machine/card/runs/",),
    ("machine/",),
    ("vision/", "serial/core/"),
    ("app/operator/",),
    ("app/document/undo/",),
    ("app/document/",),
    ("app/document/commands/",),
    ("app/layout/",),
    ("app/card/",),
    ("app/",),
    ("controls/",),
    ("view/",),
    ("dialogs/serial/",),
    ("dialogs/",),
    ("dialogs/toolpath/", "dialogs/nest/", "dialogs/vision/"),
    ("ui/",),
]
LAYERS = [(height, prefix) for height, row in enumerate(ROWS) for prefix in row]

# The libraries whose folders define one class's members across them: the card's over
# machine/card/ and its folders, the document's over app/. Their folders keep the order of their
# rows in their includes, but a call between them is a call within one class, so the link-level
# graph reads each of these libraries as one unit, at the height of its top row. The folders of
# geometry/ and io/ keep their order in their calls as well, and are checked as folders.
LIBRARIES = ("machine/", "app/")

# The folders at the top of the tree that hold no layer, each with why. Every other folder holds
# sources that a row must place: a source no row places fails the check, naming its folder.
NOT_LAYERED = {
    "tests": "the test suites, beside the program",
    "bench": "the benchmarks, beside the program",
    "cmake": "build helpers",
    "scripts": "scripts",
    "data": "the program folder's files",
}

# The compile commands that make no part of the program, each with why: those of the targets in
# these folders of the build, or of a source in these folders of the tree.
NOT_THE_PROGRAM = {
    "tests": "a test suite's, its support's or a fuzz target's",
    "bench": "a benchmark's",
}

SOURCE_SUFFIXES = (".h", ".hpp", ".hxx", ".inl", ".cpp", ".cc", ".cxx")


def unit_of(path):
    best = None
    for height, prefix in LAYERS:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[1])):
            best = (height, prefix)
    return best


def library_of(unit):
    """The unit that stands for unit in the link-level graph: its library's, or itself."""
    if unit is not None:
        for library in LIBRARIES:
            if unit[1].startswith(library):
                return (max(h for h, prefix in LAYERS if prefix.startswith(library)), library)
    return unit


def allowed(src, dst):
    # A folder inside another (dialogs/vision/ in dialogs/) is a layer of its own: it may use the
    # one it sits in only when that stands lower, as any other folder.
    return src[1] == dst[1] or dst[0] < src[0]


def inside(path, folder):
    return os.path.commonpath([os.path.abspath(path), os.path.abspath(folder)]) == os.path.abspath(folder)


INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def includes(path):
    """The names a file includes, as (name, quoted): quoted for "...", not for <...>."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as text:
        for line in text:
            m = INCLUDE.match(line)
            if m:
                found.append((m.group(1), True) if m.group(1) is not None else (m.group(2), False))
    return found


def project_header(name, quoted, including, search, root, build=None):
    """The project source an include names, relative to root, or None when it names none. The
    file is looked for as the compiler looks for it: a quoted name beside the including file
    first, then (either kind) in the search folders in their order; the first file found is the
    one included. A file outside root, or one the build generated, is no project header: a name
    found in none of the folders is not one either, as the project's files are reached only
    through them."""
    if os.path.isabs(name):
        candidates = [name]
    else:
        folders = ([os.path.dirname(including)] if quoted else []) + list(search)
        candidates = [os.path.join(folder, name) for folder in folders]
    for candidate in candidates:
        if os.path.isfile(candidate):
            if not inside(candidate, root) or (build is not None and inside(candidate, build)):
                return None
            return os.path.relpath(os.path.normpath(candidate), root)
    return None


def source_files(root=ROOT, build=None):
    """The sources of the tree's layered folders, relative to root: every folder at the top but
    those NOT_LAYERED, hidden ones and build trees (a folder named build or build-*, one holding a
    CMakeCache.txt, or the one given); their generated sources are read with their target's
    folder instead."""
    for top in sorted(os.listdir(root)):
        full = os.path.join(root, top)
        if (not os.path.isdir(full) or top in NOT_LAYERED or top.startswith(".") or top == "build"
                or top.startswith("build-") or os.path.isfile(os.path.join(full, "CMakeCache.txt"))
                or (build is not None and inside(full, build))):
            continue
        for folder, _, files in os.walk(full):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def include_edges(root=ROOT, build=None):
    """The wrong-way includes of the sources, by folder pair, and the sources no row places.
    Includes are found as the compiler finds them with the include root every library has, the
    source root."""
    edges = collections.defaultdict(list)
    unplaced = []
    for rel in source_files(root, build):
        src = unit_of(rel)
        if src is None:
            unplaced.append(rel)
            continue
        full = os.path.join(root, rel)
        for name, quoted in includes(full):
            header = project_header(name, quoted, full, [root], root, build)
            dst = unit_of(header) if header is not None else None
            if dst is None or allowed(src, dst):
                continue
            edges[(src[1], dst[1])].append(f"{rel} includes {header}")
    return edges, unplaced


# The flags of a compile command that add a folder to the include search, in the order GCC
# searches them (-iquote for quoted names only).
SEARCH_FLAGS = ("-iquote", "-I", "-isystem", "-idirafter")


def parse_command(entry):
    """A compile command's output, its -include'd header and the folders of its include search
    for quoted and for <...> names, the paths as the command gives them."""
    if "arguments" in entry:
        arguments = list(entry["arguments"])
    else:
        arguments = shlex.split(entry.get("command", ""))
    output, forced = entry.get("output"), None
    folders = {flag: [] for flag in SEARCH_FLAGS}
    i = 0
    while i < len(arguments):
        a = arguments[i]
        value = arguments[i + 1] if i + 1 < len(arguments) else None
        if a in SEARCH_FLAGS or a in ("-o", "-include"):
            i += 1
            if value is None:
                break
            if a in SEARCH_FLAGS:
                folders[a].append(value)
            elif a == "-o":
                output = output or value
            else:
                forced = value
        else:
            joined = next((f for f in SEARCH_FLAGS if a.startswith(f)), None)
            if joined is not None:
                folders[joined].append(a[len(joined):])
        i += 1
    angled = folders["-I"] + folders["-isystem"] + folders["-idirafter"]
    return output, forced, folders["-iquote"] + angled, angled


Compiled = collections.namedtuple("Compiled", "output name place kind header quoted angled")


def read_build(build, root=ROOT):
    """What the build's compile commands make for the program's libraries and executable, read
    from compile_commands.json once, so that an object left behind by a file that moved or went
    away is not read. Returns (made, left_out, unread):
    - made: Compiled items; the place is the path whose folder the output belongs to, the source
      itself, or for a source the build generates (moc, uic and rcc output under
      <target>_autogen/, the precompiled header) the folder of the target, read from the output's
      path <folder>/CMakeFiles/<target>.dir/. The kind is "object", or "pch" for a precompiled
      header (GCC's .gch, no symbols to read), whose header's includes count as the target's;
      header is that header, and quoted and angled the folders its includes of either kind are
      looked for in.
    - left_out: (name, why) of the commands knowingly not read: the tests', benchmarks' and fuzz
      targets'.
    - unread: (name, why) of the commands the check cannot place: no output named, or an output
      outside the build's <folder>/CMakeFiles/<target>.dir/. Such a build cannot be checked in
      full."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as text:
        entries = json.load(text)
    made, left_out, unread = [], [], []
    for entry in entries:
        directory = entry.get("directory", build)
        file = entry.get("file")
        if file is None:
            unread.append((str(entry.get("command", entry.get("arguments", "")))[:120], "no source file named"))
            continue
        source = os.path.normpath(os.path.join(directory, file))
        name = os.path.relpath(source, root) if inside(source, root) else source
        out, forced, quoted, angled = parse_command(entry)
        if out is None:
            unread.append((name, "no output (-o) named"))
            continue
        obj = os.path.normpath(os.path.join(directory, out))
        if not inside(obj, build) or "/CMakeFiles/" not in obj or ".dir/" not in obj:
            unread.append((name, f"its output {obj} is not in a <folder>/CMakeFiles/<target>.dir/ of the build"))
            continue
        folder = ("/" + os.path.relpath(obj, build)).split("/CMakeFiles/", 1)[0]
        folder = folder.lstrip("/")
        place = folder + "/" if inside(source, build) or not inside(source, root) else name
        why = NOT_THE_PROGRAM.get(folder.split("/")[0]) or NOT_THE_PROGRAM.get(place.split("/")[0])
        if why is not None:
            left_out.append((name, why))
            continue
        kind = "pch" if os.path.basename(source).startswith("cmake_pch") else "object"
        header = None
        if kind == "pch":
            header = os.path.join(directory, forced) if forced else os.path.splitext(source)[0]
            header = os.path.normpath(header)
        quoted, angled = ([os.path.normpath(os.path.join(directory, f)) for f in folders]
                          for folders in (quoted, angled))
        made.append(Compiled(obj, name, place, kind, header, quoted, angled))
    return made, left_out, unread


def objects(made):
    """The objects of the program's libraries and executable, as (object, name, place)."""
    return [(c.output, c.name, c.place) for c in made if c.kind == "object"]


def missing(made):
    """What the compile commands name for the program but the build has not made (a partial
    build, or one that failed): an object, a precompiled header or the header it is made from.
    Such a build cannot be checked in full."""
    absent = []
    for c in made:
        if not os.path.isfile(c.output):
            absent.append(c.output)
        if c.kind == "pch" and not os.path.isfile(c.header):
            absent.append(c.header)
    return absent


def pch_include_edges(made, build, root=ROOT):
    """A precompiled header is included by every source of its target: its includes are the
    target folder's. Both kinds of include are read, looked for in the target's own include
    folders as its compiler looks for them, so <dialogs/X.h> over -I<root> names a project
    header while <QtWidgets> found in Qt's folder does not."""
    edges = collections.defaultdict(list)
    for c in made:
        src = unit_of(c.place)
        if c.kind != "pch" or src is None or not os.path.isfile(c.header):
            continue
        for name, quoted in includes(c.header):
            search = c.quoted if quoted else c.angled
            header = project_header(name, quoted, c.header, search, root, build)
            dst = unit_of(header) if header is not None else None
            if dst is None or allowed(src, dst):
                continue
            shown = os.path.relpath(c.header, root) if inside(c.header, root) else c.header
            edges[(src[1], dst[1])].append(f"{shown} (precompiled for {c.place}) includes {header}")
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
    """The wrong-way calls of objects read as (name, unit, (strong, weak, undefined)); the folders
    of one library count as the library."""
    read = [(rel, library_of(unit), syms) for rel, unit, syms in read]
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


def link_edges(made):
    found = objects(made)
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


def listed(items, limit=10):
    shown = "\n  ".join(items[:limit])
    more = f"\n  and {len(items) - limit} more" if len(items) > limit else ""
    return f"\n  {shown}{more}"


def check(build, root=ROOT, includes_only=False, edges=False):
    """Prints both graphs' wrong-way edges; returns the exit code."""
    inc, unplaced = include_edges(root, build)
    problems = []
    if unplaced:
        folders = sorted({os.path.dirname(rel) + "/" for rel in unplaced})
        problems.append(f"{len(unplaced)} sources lie in folders that no layer places, so their includes and "
                        f"calls are not checked: give each folder its row in scripts/layers.py{listed(folders)}")
    made = []
    if includes_only:
        pass
    elif not os.path.isdir(build):
        problems.append(f"no build folder at {build}: build first, or pass --includes-only")
    elif not os.path.isfile(os.path.join(build, "compile_commands.json")):
        problems.append(f"no compile_commands.json in {build}: configure it with CMake first")
    else:
        made, left_out, unread = read_build(build, root)
        print(f"compile commands: {len(made)} read, {len(left_out)} left out (tests, benchmarks and fuzz targets)")
        if unread:
            problems.append(f"{len(unread)} of the compile commands in {build}/compile_commands.json cannot be "
                            f"placed in a target's folder, so what they make is not read"
                            f"{listed([f'{name}: {why}' for name, why in unread])}")
        for pair, items in pch_include_edges(made, build, root).items():
            inc[pair].extend(items)
        unplaced_objects = sorted({c.place for c in made if unit_of(c.place) is None})
        if unplaced_objects:
            problems.append(f"{len(unplaced_objects)} compiled sources or targets lie in folders that no layer "
                            f"places, so their calls are not checked{listed(unplaced_objects)}")
        absent = missing(made)
        if absent:
            problems.append(f"{len(absent)} of the objects and precompiled headers that {build}/compile_commands.json "
                            f"names are not built, so the calls cannot all be read: build all targets first"
                            f"{listed([os.path.relpath(p, build) if inside(p, build) else p for p in absent])}")
    bad = report_includes(inc, edges)
    if problems:
        for problem in problems:
            print(problem, file=sys.stderr)
        return 2
    if includes_only:
        return 1 if bad else 0
    count, link = link_edges(made)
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
