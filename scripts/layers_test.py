#!/usr/bin/env python3
"""Checks the layer checker: how a use is resolved to its definer, and, over objects compiled from
three tiny folders, that a weak definition in a lower folder is no edge while a call up is, that a
generated source's object and a precompiled header count for their target's folder, and that a
build missing an object is refused."""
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
                        self.assertEqual(dict(edges),
                                         {(user[1], expected[1]): [("user.o", f"{expected[1]}def.o", "f")]})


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
                command = f"{compiler} -x c++-header -o {output} -c {os.path.join(cls.root, rel)}"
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
        count, edges = layers.link_edges(self.build, self.root)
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
        self.assertIn("toolpath/mid.cpp -> dialogs/high.cpp: int thrice<int>(int)", out)
        self.assertIn("mocs_compilation.cpp -> dialogs/high.cpp: highStrong(int)", out)

    def test_a_build_missing_an_object_is_refused_naming_it(self):
        for output in ("base/CMakeFiles/ruviri_base.dir/low.cpp.o",
                       "toolpath/CMakeFiles/ruviri_toolpath.dir/cmake_pch.hxx.gch"):
            with self.subTest(output=output):
                path = os.path.join(self.build, output)
                os.rename(path, path + ".away")
                try:
                    code, _, err = self.check()
                finally:
                    os.rename(path + ".away", path)
                self.assertEqual(code, 2)
                self.assertIn(output, err)


if __name__ == "__main__":
    unittest.main()
