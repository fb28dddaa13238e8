#pragma once
// The pictures of the top camera travel through files that the camera control writes; a download
// cut short must not become a half-grey picture that the vision cut would search. These read a
// picture in colour and refuse a JPEG stream that lacks its end marker.
#include <cstddef>
#include <opencv2/core.hpp>
#include <string>

// The picture of the bytes in colour; empty for anything that is not a whole picture.
cv::Mat DecodeTopCameraPicture(const unsigned char* data, std::size_t size);
// The same for a file; empty (with a log line naming the file and why) when it cannot be read.
cv::Mat ReadTopCameraPicture(const std::string& path);
