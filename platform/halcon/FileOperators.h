#pragma once
// File operators. Paths are UTF-8, joined with "/". Every failure (missing or unreadable file, a format
// that cannot hold the object, a write that fails) throws HException naming the file. Writers write a
// temporary file beside the target and rename it over the target, so a failed write leaves the old file.
#include "platform/halcon/HObject.h"

namespace ruviri::halcon {

// An image through OpenCV's image codecs: a grey file gives one channel, a colour file three (red,
// green, blue); an alpha channel is dropped, deeper samples are scaled to 8 bits.
void read_image(HObject* image, const HTuple& fileName);
// The first image of the object through OpenCV's codecs, the format taken from the name's extension;
// a name without extension gets "." + format. fillColor is accepted and ignored (images have no
// undefined pixels here).
void write_image(const HObject& image, const HTuple& format, const HTuple& fillColor, const HTuple& fileName);
// Regions in ".tif" files: an uncompressed 8-bit TIFF mask from row and column 0 to the region's extent,
// 255 inside and 0 outside (an empty region as one pixel of 0). Reading takes every nonzero pixel.
// Regions with negative rows or columns cannot be written; other extensions are refused.
void read_region(HObject* region, const HTuple& fileName);
void write_region(const HObject& region, const HTuple& fileName);
// Tuples in a text file of ours: the marker line "RUVIRI-TUPLE 1", the element count, then one line per
// element: "i <integer>", "d <real, shortest round-trip form>" or "s <byte count> <bytes>".
void read_tuple(const HTuple& fileName, HTuple* tuple);
void write_tuple(const HTuple& tuple, const HTuple& fileName);
// Deletes one file; a missing path, a folder or a failed removal throws.
void DeleteFile(const HTuple& fileName);

}  // namespace ruviri::halcon
