#!/usr/bin/env python3
"""Checks the layer checker: how a use is resolved to its definer, how an include is found and
which folders a source may lie in, and, over objects compiled from three tiny folders, that a weak
definition in a lower folder is no edge while a call up is, that a generated source's object and a
precompiled header count for their target's folder, and that a build missing an object, or with a
compile command the check cannot place, is refused."""
import contextlib
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402

BASE, COLLIDE, PARTITION, TOOLPATH, DIALOGS = (layers.unit_of(f) for f in (
    "base/", "collide/", "partition/", "toolpath/", "dialogs/"))
MFC, WIN, CARD, RUNS, VISION = (layers.unit_of(f) for f in (
    "platform/mfc/", "platform/win/", "machine/card/", "machine/card/runs/", "vision/"))


class Resolution(unittest.TestCase):
    def test_a_use_goes_to_its_strong_definer_first_and_a_weak_one_counts_only_when_none(self):
        # (case, user's unit, nm lines of the definers by unit, the unit an edge goes to or None)
        cases = [
            ("a strong call down", TOOLPATH, {BASE: "f T 10 4"}, None),
            ("a strong call up", TOOLPATH, {DIALOGS: "f T 10 4"}, DIALOGS),
            ("a call to the same height", COLLIDE, {PARTITION: "f T 10 4"}, PARTITION),
            ("an inline function emitted below and above", TOOLPATH,
             {BASE: "f W 10 4", DIALOGS: "f W 10 4"}, None),
            ("the same, the higher one read first", TOOLPATH,
             {DIALOGS: "f W 10 4", BASE: "f W 10 4"}, None),
            ("a template instance emitted only below", TOOLPATH, {BASE: "f W 10 4"}, None),
            ("a template instance emitted only above", TOOLPATH, {DIALOGS: "f W 10 4"}, DIALOGS),
            ("a vtable emitted only above", TOOLPATH, {DIALOGS: "f V 10 4"}, DIALOGS),
            ("a unique static emitted only above", TOOLPATH, {DIALOGS: "f u 10 4"}, DIALOGS),
            ("a strong definition above beats a weak one below", TOOLPATH,
             {BASE: "f W 10 4", DIALOGS: "f T 10 4"}, DIALOGS),
            ("a strong definition below beats a weak one above", TOOLPATH,
             {BASE: "f T 10 4", DIALOGS: "f W 10 4"}, None),
            ("a local symbol above is no definer", TOOLPATH, {DIALOGS: "f t 10 4"}, None),
            ("weak only in two higher folders goes to the lowest", TOOLPATH,
             {layers.unit_of("ui/"): "f W 10 4", DIALOGS: "f W 10 4"}, DIALOGS),
            # The folders of platform/ are libraries of their own, in their rows' order; the
            # folders of one library (machine/) define one class's members across them.
            ("a platform folder calls one of a later row", MFC, {WIN: "f T 10 4"}, WIN),
            ("a platform folder calls one of an earlier row", WIN, {MFC: "f T 10 4"}, None),
            ("a card member calls one defined in a folder of the same library", CARD,
             {RUNS: "f T 10 4"}, None),
            ("a folder of a library calls up out of it", RUNS, {VISION: "f T 10 4"}, VISION),
            ("a geometry folder calls one of a later row", layers.unit_of("geometry/math/"),
             {layers.unit_of("geometry/curve/"): "f T 10 4"}, layers.unit_of("geometry/curve/")),
        ]
        for use in ("f U", "f w", "f v"):
            for case, user, definers, expected in cases:
                with self.subTest(case=case, use=use):
                    read = [("user.o", user, layers.parse_nm(use))]
                    read += [(f"{unit[1]}def.o", unit, layers.parse_nm(line))
                             for unit, line in definers.items()]
                    edges = layers.call_edges(read)
                    if expected is None:
                        self.assertEqual(dict(edges), {})
                    else:
                        self.assertEqual(dict(edges), {(layers.library_of(user)[1], expected[1]):
                                                       [("user.o", f"{expected[1]}def.o", "f")]})


class SourceTree(unittest.TestCase):
    def test_includes_are_found_as_the_compiler_finds_them_and_every_source_needs_a_row(self):
        # (case, files of the tree, the wrong-way includes, the sources no row places)
        cases = [
            ("a platform folder includes one of a later row",
             {"platform/mfc/A.h": '#include "platform/win/B.h"\n', "platform/win/B.h": ""},
             [("platform/mfc/", "platform/win/", "platform/mfc/A.h includes platform/win/B.h")], []),
            ("a platform folder includes one of an earlier row",
             {"platform/win/B.h": '#include "platform/mfc/A.h"\n', "platform/mfc/A.h": ""}, [], []),
            ("the card includes a run of its own folder",
             {"machine/card/Card.h": '#include "machine/card/runs/Run.h"\n', "machine/card/runs/Run.h": ""},
             [("machine/card/", "machine/card/runs/", "machine/card/Card.h includes machine/card/runs/Run.h")],
             []),
            ("a quoted name found beside the including file",
             {"machine/card/Card.h": '#include "runs/Run.h"\n', "machine/card/runs/Run.h": ""},
             [("machine/card/", "machine/card/runs/", "machine/card/Card.h includes machine/card/runs/Run.h")],
             []),
            ("a project header named in angle brackets",
             {"toolpath/Path.cpp": "#include <dialogs/PathDlg.h>\n", "dialogs/PathDlg.h": ""},
             [("toolpath/", "dialogs/", "toolpath/Path.cpp includes dialogs/PathDlg.h")], []),
            ("a library's header in angle brackets",
             {"toolpath/Path.cpp": "#include <vector>\n#include <QtWidgets>\n"}, [], []),
            ("a folder that no row names", {"gadgets/Gadget.h": '#include "base/Low.h"\n'}, [],
             ["gadgets/Gadget.h"]),
            ("a sub-folder of a folder placed only in part", {"serial/extra/Link.h": ""}, [],
             ["serial/extra/Link.h"]),
            ("the build tree and the folders beside the program",
             {"build/dialogs/autogen/moc.cpp": "", "tests/base/T.cpp": '#include "ui/Main.h"\n',
              "scripts/tool.cpp": ""}, [], []),
        ]
        for case, files, expected_edges, expected_unplaced in cases:
            with self.subTest(case=case), tempfile.TemporaryDirectory(prefix="layers-tree-") as root:
                for rel, text in files.items():
                    os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                    with open(os.path.join(root, rel), "w", encoding="utf-8") as out:
                        out.write(text)
                edges, unplaced = layers.include_edges(root)
                self.assertEqual(sorted((s, d, item) for (s, d), items in edges.items() for item in items),
                                 expected_edges)
                self.assertEqual(unplaced, expected_unplaced)
                out, err = io.StringIO(), io.StringIO()
                with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                    code = layers.check(os.path.join(root, "build"), root, includes_only=True)
                self.assertEqual(code, 2 if expected_unplaced else 1 if expected_edges else 0)
                for rel in expected_unplaced:
                    self.assertIn(os.path.dirname(rel) + "/", err.getvalue())


SOURCES = {
    "base/low.h": "template <class T> T twice(T v) { return v + v; }\nint lowStrong(int v);\n",
    "base/low.cpp": (
        '#include "base/low.h"\n'
        "template int twice<int>(int);\n"
        "int lowStrong(int v) { return twice(v) + 1; }\n"),
    "dialogs/high.h": "int highStrong(int v);\n",
    "dialogs/high.cpp": (
        '#include "base/low.h"\n#include "dialogs/high.h"\n'
        "template <class T> T thrice(T v) { return v + v + v; }\n"
        "template int thrice<int>(int);\n"
        "int highStrong(int v) { return twice(v) * 3; }\n"),
    # The user: an instance of a lower template that it leaves to others (emitted weakly below and
    # above), an instance emitted only above, and a plain call up.
    "toolpath/mid.cpp": (
        '#include "base/low.h"\n'
        "extern template int twice<int>(int);\n"
        "template <class T> T thrice(T v);\n"
        "int highStrong(int v);\n"
        "int midDown(int v) { return lowStrong(v) + twice(v); }\n"
        "int midWeakUp(int v) { return thrice(v); }\n"
        "int midUp(int v) { return highStrong(v); }\n"),
    # What moc would write for the folder's window, calling up.
    "build/toolpath/ruviri_toolpath_autogen/mocs_compilation.cpp": (
        "int highStrong(int v);\n"
        "int fromMoc() { return highStrong(1); }\n"),
    "build/toolpath/CMakeFiles/ruviri_toolpath.dir/cmake_pch.hxx": "#include \"{root}/dialogs/high.h\"\n",
    "build/toolpath/CMakeFiles/ruviri_toolpath.dir/cmake_pch.hxx.cxx": "",
    # A precompiled header naming a project header in angle brackets, found over -I<root>, and a
    # library's header that is found in none of the target's folders.
    "build/base/CMakeFiles/ruviri_base.dir/cmake_pch.hxx": "#include <vector>\n#include <dialogs/high.h>\n",
    "build/base/CMakeFiles/ruviri_base.dir/cmake_pch.hxx.cxx": "",
}
TARGETS = {"base": "ruviri_base", "toolpath": "ruviri_toolpath", "dialogs": "ruviri_dialogs"}


class BuiltFolders(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="layers-test-")
        cls.build = os.path.join(cls.root, "build")
        for rel, text in SOURCES.items():
            os.makedirs(os.path.dirname(os.path.join(cls.root, rel)), exist_ok=True)
            with open(os.path.join(cls.root, rel), "w", encoding="utf-8") as out:
                out.write(text.replace("{root}", cls.root))
        compiler = os.environ.get("CXX", "c++")
        entries = []
        for rel in SOURCES:
            if not rel.endswith(".cpp") and not rel.endswith(".cxx"):
                continue
            folder = rel.split("/")[1] if rel.startswith("build/") else rel.split("/")[0]
            target = TARGETS[folder]
            if rel.endswith(".cxx"):
                output = f"{folder}/CMakeFiles/{target}.dir/cmake_pch.hxx.gch"
                header = os.path.join(cls.root, rel[:-len(".cxx")])
                command = (f"{compiler} -I{cls.root} -x c++-header -include {header} -o {output} "
                           f"-c {os.path.join(cls.root, rel)}")
            else:
                generated = rel.startswith("build/")
                inner = rel.split("/", 2)[2] if generated else rel.split("/", 1)[1]
                output = f"{folder}/CMakeFiles/{target}.dir/{inner}.o"
                source = os.path.join(cls.root, rel)
                command = f"{compiler} -std=c++20 -O0 -I{cls.root} -o {output} -c {source}"
            os.makedirs(os.path.join(cls.build, os.path.dirname(output)), exist_ok=True)
            entries.append({"directory": cls.build, "command": command, "file": os.path.join(cls.root, rel)})
            if rel.endswith(".cxx"):
                open(os.path.join(cls.build, output), "w").close()  # the header's content is not read
            else:
                subprocess.run(command.split(), cwd=cls.build, check=True)
        with open(os.path.join(cls.build, "compile_commands.json"), "w", encoding="utf-8") as out:
            json.dump(entries, out)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def check(self):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            code = layers.check(self.build, self.root)
        return code, out.getvalue(), err.getvalue()

    def test_only_the_calls_up_are_edges_and_generated_objects_count_for_their_folder(self):
        count, edges = layers.link_edges(layers.read_build(self.build, self.root)[0])
        self.assertEqual(count, 4)
        found = sorted((src, dst, user, definer, name) for (src, dst), items in edges.items()
                       for user, definer, name in items)
        self.assertEqual(found, [
            ("toolpath/", "dialogs/", "build/toolpath/ruviri_toolpath_autogen/mocs_compilation.cpp",
             "dialogs/high.cpp", "_Z10highStrongi"),
            ("toolpath/", "dialogs/", "toolpath/mid.cpp", "dialogs/high.cpp", "_Z10highStrongi"),
            ("toolpath/", "dialogs/", "toolpath/mid.cpp", "dialogs/high.cpp", "_Z6thriceIiET_S0_"),
        ])

    def test_the_check_fails_naming_the_calls_and_the_precompiled_include(self):
        code, out, _ = self.check()
        self.assertEqual(code, 1)
        self.assertIn("(precompiled for toolpath/) includes dialogs/high.h", out)
        self.assertIn("(precompiled for base/) includes dialogs/high.h", out)
        self.assertNotIn("vector", out)
        self.assertIn("toolpath/mid.cpp -> dialogs/high.cpp: int thrice<int>(int)", out)
        self.assertIn("mocs_compilation.cpp -> dialogs/high.cpp: highStrong(int)", out)

    def test_a_build_missing_an_object_is_refused_naming_it(self):
        for output in ("base/CMakeFiles/ruviri_base.dir/low.cpp.o",
                       "toolpath/CMakeFiles/ruviri_toolpath.dir/cmake_pch.hxx.gch",
                       "toolpath/CMakeFiles/ruviri_toolpath.dir/cmake_pch.hxx"):
            with self.subTest(output=output):
                path = os.path.join(self.build, output)
                os.rename(path, path + ".away")
                try:
                    code, _, err = self.check()
                finally:
                    os.rename(path + ".away", path)
                self.assertEqual(code, 2)
                self.assertIn(output, err)


    def test_a_compile_command_the_check_cannot_place_is_refused_naming_it_unless_it_is_left_out(self):
        low = os.path.join(self.root, "base/low.cpp")
        # (case, the added compile command, exit code, text in the output or the error)
        cases = [
            ("no output named", {"command": f"c++ -c {low}"}, 2, "base/low.cpp: no output (-o) named"),
            ("no output named among the arguments", {"arguments": ["c++", "-c", low]}, 2,
             "base/low.cpp: no output (-o) named"),
            ("an output beside CMakeFiles", {"arguments": ["c++", "-o", "base/low.o", "-c", low]}, 2,
             "base/low.cpp: its output"),
            ("an output outside the build", {"command": f"c++ -o {self.root}/low.o -c {low}"}, 2,
             "base/low.cpp: its output"),
            ("a test's object", {"command": f"c++ -o tests/base/CMakeFiles/test_base.dir/low.cpp.o -c {low}"},
             1, "1 left out"),
        ]
        path = os.path.join(self.build, "compile_commands.json")
        with open(path, encoding="utf-8") as text:
            entries = json.load(text)
        for case, command, expected, text in cases:
            with self.subTest(case=case):
                with open(path, "w", encoding="utf-8") as out:
                    json.dump(entries + [dict(command, directory=self.build, file=low)], out)
                try:
                    code, out, err = self.check()
                finally:
                    with open(path, "w", encoding="utf-8") as out_file:
                        json.dump(entries, out_file)
                self.assertEqual(code, expected)
                self.assertIn(text, out + err)


if __name__ == "__main__":
    unittest.main()
