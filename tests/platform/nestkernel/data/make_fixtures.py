#!/usr/bin/python3
"""Writes the DXF fixtures of this folder with Debian's python3-ezdxf (0.18).

Run once by hand from this folder (`/usr/bin/python3 make_fixtures.py`); the files are checked in,
so the build and the tests need no Python. The Inkscape file is made from shapes.svg as
fixtures.txt says.

The shapes, in millimetres, on layer "CUT" (ACI 1):
- LINE (0, 0) to (100, 0)
- ARC centre (100, 20), radius 20, from 270 to 90 degrees (the right half)
- CIRCLE centre (50, 20), radius 10
- a closed polyline slot (0, 60), (30, 60) bulge 1, (30, 70), (0, 70) bulge 1
Extents (-5, 0) to (120, 70); the slot's area is 300 + 25 pi.
"""
import ezdxf

SLOT = [(0, 60, 0, 0, 0), (30, 60, 0, 0, 1), (30, 70, 0, 0, 0), (0, 70, 0, 0, 1)]


def add_shapes(doc, layer="CUT"):
    if layer not in doc.layers:
        doc.layers.add(layer, color=1)
    msp = doc.modelspace()
    attribs = {"layer": layer}
    msp.add_line((0, 0), (100, 0), dxfattribs=attribs)
    msp.add_arc((100, 20), 20, 270, 90, dxfattribs=attribs)
    msp.add_circle((50, 20), 10, dxfattribs=attribs)
    if doc.dxfversion == "AC1009":
        # R12 has no LWPOLYLINE: the old-style POLYLINE with VERTEX bulges.
        poly = msp.add_polyline2d([(x, y) for x, y, *_ in SLOT], close=True, dxfattribs=attribs)
        for vertex, (_, _, _, _, bulge) in zip(poly.vertices, SLOT):
            vertex.dxf.bulge = bulge
    else:
        msp.add_lwpolyline(SLOT, format="xyseb", close=True, dxfattribs=attribs)
    # Left out by the reader: text and a point.
    msp.add_text("SHAPES", dxfattribs={"layer": layer, "insert": (0, 80), "height": 5})
    msp.add_point((200, 200), dxfattribs=attribs)


def shapes(version, name, fmt="asc"):
    doc = ezdxf.new(version)
    add_shapes(doc)
    doc.saveas(name, fmt=fmt)


def non_ascii(version, name, second_layer, codepage=None):
    doc = ezdxf.new(version)
    if codepage:
        # Names in the code page's bytes; characters it lacks are written as "\\U+XXXX".
        doc.header["$DWGCODEPAGE"] = codepage
        doc.encoding = "gbk"
    add_shapes(doc, layer="切割")
    msp = doc.modelspace()
    doc.layers.add(second_layer, color=3)
    msp.add_line((0, 100), (10, 100), dxfattribs={"layer": second_layer})
    msp.add_text("文字 Ünïcødé", dxfattribs={"layer": "切割", "insert": (0, 110), "height": 5})
    msp.add_mtext("多行文字 äöü", dxfattribs={"layer": "切割", "insert": (0, 120)})
    doc.saveas(name)


def clockwise(name):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    # Seen from below (extrusion 0, 0, -1): centre (5, 0) lands at (-5, 0), and the arc from 0 to
    # 90 degrees runs clockwise from (-10, 0) to (-5, 5).
    msp.add_arc((5, 0), 5, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
    # A clockwise bulge: through (15, 5).
    msp.add_lwpolyline([(0, 0, 0), (10, 0, -1), (20, 0, 0), (30, 0, 0)], format="xyb")
    doc.saveas(name)


shapes("R12", "ezdxf-r12.dxf")
shapes("R2000", "ezdxf-r2000.dxf")
shapes("R2010", "ezdxf-r2010.dxf")
shapes("R2018", "ezdxf-r2018.dxf")
shapes("R2000", "ezdxf-binary.dxf", fmt="bin")
# UTF-8 names.
non_ascii("R2018", "ezdxf-non-ascii-r2018.dxf", "Schnitt-äöü")
# GBK names, as a Chinese AutoCAD writes them.
non_ascii("R2000", "ezdxf-non-ascii-gbk.dxf", "标记", codepage="ANSI_936")
# The default code page (ANSI_1252) lacks the Chinese characters: "\\U+XXXX" escapes.
non_ascii("R2000", "ezdxf-non-ascii-r2000.dxf", "标记")
clockwise("ezdxf-clockwise.dxf")
