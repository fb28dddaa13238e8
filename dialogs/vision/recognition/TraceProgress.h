#pragma once
// Skeleton tracing with the progress dialog over the window while the polygons are transferred.
#include <opencv2/core.hpp>

#include "machine/parameters/PictureRecognitionParameters.h"

class CImageTrace;
class QWidget;

void TraceSkeletonWithProgress(CImageTrace& tracer, cv::Mat image, const PictureRecognitionParameters& para,
                               QWidget* owner);
