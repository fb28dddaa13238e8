#pragma once
// The ranges of the code-teeth parameters, read by the file's load and by the windows that edit them.
#include <string_view>

#include "machine/parameters/FieldRange.h"

// The range of the value of a key of "CodeTeethPara.ini"; any number for a key without one.
ruviri::FieldRange CodeTeethRange(std::string_view key);
