/*
 * Brings an 8-bit picture of one or three channels to packed grey and lets zbar scan it; other
 * formats give an empty list.
 */
#include "vision/camera/BarcodeDecoder.h"

#include <zbar.h>
#include <opencv2/imgproc.hpp>

std::vector<std::string> DecodeBarcodes(const cv::Mat& picture) {
    std::vector<std::string> texts;
    if (picture.empty() || picture.depth() != CV_8U)
        return texts;
    cv::Mat grey;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_RGB2GRAY);
    else if (picture.channels() == 1)
        grey = picture.isContinuous() ? picture : picture.clone();
    else
        return texts;
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    // The image only borrows the pixels, so grey must outlive the scan.
    zbar::Image image(static_cast<unsigned>(grey.cols), static_cast<unsigned>(grey.rows), "Y800", grey.data,
                      static_cast<unsigned long>(grey.cols) * grey.rows);
    if (scanner.scan(image) > 0) {
        for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
            texts.push_back(symbol->get_data());
    }
    image.set_data(nullptr, 0);  // the pixels stay the matrix's
    return texts;
}
