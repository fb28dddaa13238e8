#!/usr/bin/python3
"""Writes round-trip-curves.dxf with Debian's python3-ezdxf (0.18).

Run once by hand from this folder (`/usr/bin/python3 make_round_trip_drawing.py`); the file is
checked in, so the build and the tests need no Python.

Curves whose vertices the job file must give back as they were (millimetres, layer in brackets):
- [ELLIPSE] a full ellipse at (100, 30), major axis (60, 0), ratio 0.0406 (a flat one: its top at
  y = 32.436), and an elliptic arc at (250, 40), major axis (0, 45), ratio 0.55, 0.3 to 4.1 rad
- [SPLINE] an open cubic spline through six fit points, and a closed one of eight control points
- [ARC] an open chain: a line, a 135-degree arc and a clockwise arc joined end to end
- [BULGE] a closed polyline with bulges 1, -0.4 and 0.25, and an open one with bulge 0.7
- [CIRCLE] circles of radius 0.8, 12.5 and 400
- [GEAR] a closed polyline of 24 teeth, each flank a bulged segment
"""
import math

import ezdxf

doc = ezdxf.new("R2000")
msp = doc.modelspace()
for name, colour in (("ELLIPSE", 1), ("SPLINE", 2), ("ARC", 3), ("BULGE", 4), ("CIRCLE", 5), ("GEAR", 6)):
    doc.layers.add(name, color=colour)

msp.add_ellipse((100, 30), major_axis=(60, 0), ratio=0.0406, dxfattribs={"layer": "ELLIPSE"})
msp.add_ellipse((250, 40), major_axis=(0, 45), ratio=0.55, start_param=0.3, end_param=4.1,
                dxfattribs={"layer": "ELLIPSE"})

msp.add_spline([(0, 100), (20, 130), (45, 95), (70, 140), (95, 110), (120, 125)],
               dxfattribs={"layer": "SPLINE"})
closed = msp.add_spline(dxfattribs={"layer": "SPLINE"})
closed.set_closed([(x, y, 0) for x, y in [(200, 100), (240, 90), (270, 120), (260, 160),
                                          (225, 175), (190, 160), (175, 130), (185, 105)]])

msp.add_line((0, 200), (40, 200), dxfattribs={"layer": "ARC"})
msp.add_arc((40, 220), 20, 270, 45, dxfattribs={"layer": "ARC"})
# Clockwise from the first arc's end: written counter-clockwise from 225 to 315 degrees about a
# centre beyond it, so the chain meets its end point.
end = (40 + 20 * math.cos(math.radians(45)), 220 + 20 * math.sin(math.radians(45)))
centre = (end[0] + 15 * math.cos(math.radians(45)), end[1] + 15 * math.sin(math.radians(45)))
msp.add_arc(centre, 15, 225, 315, dxfattribs={"layer": "ARC"})

msp.add_lwpolyline([(300, 200, 0, 0, 1), (340, 200, 0, 0, -0.4), (340, 240, 0, 0, 0.25),
                    (300, 240, 0, 0, 0)], format="xyseb", close=True, dxfattribs={"layer": "BULGE"})
msp.add_lwpolyline([(400, 200, 0, 0, 0.7), (450, 210, 0, 0, 0), (470, 250, 0, 0, 0)],
                   format="xyseb", dxfattribs={"layer": "BULGE"})

msp.add_circle((0, 300), 0.8, dxfattribs={"layer": "CIRCLE"})
msp.add_circle((50, 300), 12.5, dxfattribs={"layer": "CIRCLE"})
msp.add_circle((900, 700), 400, dxfattribs={"layer": "CIRCLE"})

points = []
teeth = 24
for k in range(teeth):
    a = 2 * math.pi * k / teeth
    for r, da, bulge in ((80, 0.0, 0.15), (95, 0.06, 0.0), (95, 0.13, -0.15), (80, 0.19, 0.0)):
        t = a + da
        points.append((600 + r * math.cos(t), 300 + r * math.sin(t), 0, 0, bulge))
msp.add_lwpolyline(points, format="xyseb", close=True, dxfattribs={"layer": "GEAR"})

doc.saveas("round-trip-curves.dxf")
