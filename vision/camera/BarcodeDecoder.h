#pragma once
// Barcodes and QR codes in a grey picture through zbar, every symbology enabled.
#include <opencv2/core.hpp>
#include <string>
#include <vector>

// The decoded data of each symbol (raw bytes as zbar gives them), in the scanner's order. A
// colour picture is turned grey first; an empty picture gives nothing.
std::vector<std::string> DecodeBarcodes(const cv::Mat& picture);
