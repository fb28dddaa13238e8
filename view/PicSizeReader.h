#pragma once
// Pixel width and height of JPEG, PNG, BMP and TIF pictures read from their file headers alone.
// Messages go to standard output; nothing is shown in a window and nothing throws.
#include <cstdint>

class CPicSizeReader {
public:
    // Chooses the reader by the path's ending: "jpg"/"JPG", "jpeg"/"JPEG", "png"/"PNG", "bmp"/"BMP",
    // "tif"/"TIF" (case-sensitive). Any other ending prints a message; a path of 4 characters or fewer
    // is ignored. Both leave the outputs as they were.
    void GetPicWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height);
    // 0 on success, -1 on failure (outputs 0 x 0 once the file could be opened).
    int GetJPEGWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height);
    // The result of closing the file, or -1 when it cannot be opened.
    int GetPNGWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height);
    // 0 on success; -1 without touching the outputs when the header cannot be read.
    int GetBMPWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height);
    // The TIFF reader of the vision operators; -1 with the outputs unchanged until it is connected.
    int GetTIFWidthHeight(const char* path, std::uint32_t& width, std::uint32_t& height);

    using TifSizeReader = int (*)(const char* path, std::uint32_t& width, std::uint32_t& height);
    // Connects the TIFF reader (null disconnects it).
    static void SetTifSizeReader(TifSizeReader reader);

private:
    static TifSizeReader s_tifReader;
};
