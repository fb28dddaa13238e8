#pragma once
// Conversion between OpenCV matrices (camera frames, pictures read from files) and the images of the
// vision operators.
#include <opencv2/core.hpp>

#include "platform/halcon/HObject.h"

// An 8-bit matrix of one or three channels (OpenCV's order blue, green, red) as an image of type "byte"
// of the same size (three channels become red, green, blue). Any other channel count, an element depth
// other than 8 bits or an empty matrix gives an empty object (no image). A one-channel matrix (a region
// of interest too) is not copied: the image shares its pixels, so the matrix must not be written while
// the image is in use (clone it first to keep the image beyond that). Three channels are split into
// planes of their own.
ruviri::halcon::HObject MatToHObject(const cv::Mat& mat);

// The image back as an 8-bit matrix of one or three channels (blue, green, red). An object without an
// image, or an image of another channel count, gives an empty matrix. Reads one pixel per operator call:
// meant for small images.
cv::Mat HObjectToMat(ruviri::halcon::HObject image);
