#pragma once
// The vision operator layer over OpenCV: iconic objects, tuples and the operators the recognitions,
// the image tracer and the template code call. Each operator's header says exactly what it does.
#include "platform/halcon/FileOperators.h"
#include "platform/halcon/HException.h"
#include "platform/halcon/HObject.h"
#include "platform/halcon/HTuple.h"
#include "platform/halcon/ImageOperators.h"
#include "platform/halcon/RegionOperators.h"
#include "platform/halcon/ShapeModelOperators.h"
#include "platform/halcon/TupleOperators.h"
#include "platform/halcon/XldOperators.h"
