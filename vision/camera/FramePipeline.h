#pragma once
// The pure pieces of the camera's frame pipeline: the quarter-turn of the grabbed frame, the
// content test of a frame, and the turn and fit arithmetic of the display.
#include <opencv2/core.hpp>

// The source turned by `angle` degrees about its centre into a new image of the turned size
// plus one pixel each way (|angle| folded into 0..180: 270 turns as 90, 360 as 0). Clockwise
// false with 90 takes an offset (sx, sy) from the source centre to (sy, -sx). Samples are
// bilinear with the border replicated.
cv::Mat RotateImage(const cv::Mat& src, double angle, bool clockwise);

// True when any byte of the image is non-zero.
bool ImageHasContent(const cv::Mat& image);

// The display turn: the image turned by index x 90 degrees about its centre with scale 1 into the
// turned size, bilinear, black border.
cv::Mat TurnForDisplay(const cv::Mat& image, int rotationIndex);

// Where an image of width w and height h goes in a control of the client size, keeping its
// proportions (integer arithmetic): the full width and the middle rows, or the full height and the
// middle columns.
cv::Rect FitIntoControl(int w, int h, int controlWidth, int controlHeight);
