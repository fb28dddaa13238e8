#pragma once
// Image operators. Every operator works on each image of its input list and answers one result per
// image. A single-channel operator given a three-channel image reads its first channel, which is red
// after GenImage3's order: a recognition that does not convert to grey itself (mark recognition by
// region features) thus thresholds a colour frame on its red channel. The only pixel type is "byte".
#include "platform/halcon/HObject.h"

namespace ruviri::halcon {

// A one-channel image of width × height from a packed buffer of width · height bytes (copied).
// Type must be "byte"; a width or height below 1 or a null buffer throws.
void GenImage1(HObject* image, const HTuple& type, const HTuple& width, const HTuple& height,
               const void* pixels);
// A three-channel image from three packed planes (copied), red, green, blue.
void GenImage3(HObject* image, const HTuple& type, const HTuple& width, const HTuple& height, const void* red,
               const void* green, const void* blue);

// Width and height of each image.
void GetImageSize(const HObject& image, HTuple* width, HTuple* height);
// Channel count of each image.
void CountChannels(const HObject& image, HTuple* channels);
// Images are always "byte": that type gives a copy of the image; every other type throws.
void ConvertImageType(const HObject& image, HObject* converted, const HTuple& type);
// The values of every channel at each (row, column) pair, pixel after pixel: one value per channel of
// the first image. A position outside the image throws.
void GetGrayval(const HObject& image, const HTuple& row, const HTuple& column, HTuple* grayval);
// The rectangle of width × height from (row, column), clipped to the image, as a new image whose
// origin is that corner, with the full domain. A rectangle that keeps no pixel throws.
void CropPart(const HObject& image, HObject* part, const HTuple& row, const HTuple& column,
              const HTuple& width, const HTuple& height);
// Grey = 0.299 R + 0.587 G + 0.114 B, rounded to the nearest integer; a one-channel image is copied.
void Rgb1ToGray(const HObject& image, HObject* gray);
// Per channel, the minimum and maximum inside the domain are stretched linearly to 0 and 255
// (value' = round((value − min) · 255 / (max − min)) over the whole image, halves to even); a constant
// channel is unchanged.
void ScaleImageMax(const HObject& image, HObject* scaled);
// Size 5 only: the separable binomial kernel [1 4 6 4 1] / 16 in both directions, the border
// replicated, rounded to the nearest integer (halves up). Other sizes throw.
void GaussFilter(const HObject& image, HObject* filtered, const HTuple& size);
// The image with the domain region ∩ image rectangle (the former domain is replaced, not intersected).
// A list of regions is taken as their union.
void ReduceDomain(const HObject& image, const HObject& region, HObject* reduced);

}  // namespace ruviri::halcon
