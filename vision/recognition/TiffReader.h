#pragma once
// A small reader of uncompressed, strip-organised TIFF files: one frame (image file directory) at a
// time, its size, sample layout and description, the number of frames, and a frame's samples copied
// into the caller's buffer. It works through the C run-time's buffered file functions, keeps its state
// in one record, throws nothing and reports failures through the record's error flag and message.
// Every offset and count from the file is checked against the file size in 64-bit arithmetic.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

// The frame last read; the defaults are the values before a directory is read.
struct TiffFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t compression = 1;
    std::uint32_t rowsPerStrip = 0;
    std::vector<std::uint32_t> stripOffsets;     // empty: none
    std::vector<std::uint32_t> stripByteCounts;  // empty: none
    std::uint32_t stripCount = 0;
    std::uint16_t samplesPerPixel = 1;
    std::vector<std::uint16_t> bitsPerSample;  // one per sample; empty: none
    std::uint16_t planarConfiguration = 2;
    std::uint16_t sampleFormat = 1;
    std::string description;
    bool hasDescription = false;
};

struct TiffImageFile {
    std::FILE* file = nullptr;
    std::string message;  // the last error message
    bool error = false;
    int hostOrder = 2;  // 2 little-endian, 1 big-endian
    int fileOrder = 2;  // 2 for "II", 1 for "MM"
    std::uint32_t firstDirectory = 0;
    std::uint32_t nextDirectory = 0;  // 0 at the end of the chain
    std::uint64_t fileSize = 0;       // 0 when it cannot be determined
    TiffFrame frame;
    std::set<std::uint32_t> readDirectories;  // directories read so far, so a looping chain ends
};

// A new record with its first frame read, or null when the file cannot be opened, is empty or does not
// start with a TIFF header ("II" or "MM" and the number 42).
TiffImageFile* OpenTiffFile(const char* path);
// Frees the frame, closes the stream, frees the record; null is accepted.
void CloseTiffFile(TiffImageFile* file);
// Directories in the chain from the first one (a directory already visited ends the count, as does one
// whose entries run past the end of the file); 0 for null. The read position is kept.
int CountTiffFrames(TiffImageFile* file);
// True when the next-directory offset is non-zero and below the file size.
bool HasNextTiffFrame(const TiffImageFile* file);
// Reads the next frame when HasNextTiffFrame holds; returns that test's result.
bool ReadNextTiffFrame(TiffImageFile* file);
std::uint32_t GetTiffWidth(const TiffImageFile* file);
std::uint32_t GetTiffHeight(const TiffImageFile* file);
// The description; empty when there is none or the file is null.
const char* GetTiffDescription(const TiffImageFile* file);
std::uint16_t GetTiffSampleFormat(const TiffImageFile* file);
std::uint16_t GetTiffSamplesPerPixel(const TiffImageFile* file);
// The bits of that sample; 0 for null or a sample the frame does not have.
std::uint16_t GetTiffBitsPerSample(const TiffImageFile* file, int sample);
// Copies all strips of the frame into buffer (width × height samples of 1, 2 or 4 bytes, the size of the
// given sample's bits), 16- and 32-bit samples in host order. True when they were copied.
bool ReadTiffSamples(TiffImageFile* file, void* buffer, int sample);
// The message text; null for a null file.
const char* GetTiffLastError(const TiffImageFile* file);
// The error flag; true for a null file.
bool TiffHasError(const TiffImageFile* file);
// True when the file is not null and its error flag is clear.
bool TiffIsOk(const TiffImageFile* file);

// The picture-size query for TIF files: width and height of the first frame. 0 on success; −1 (all bits
// set) with the outputs unchanged when the file cannot be opened as TIFF or its first directory cannot
// be read. Fits CPicSizeReader::SetTifSizeReader.
int GetTiffPictureSize(const char* path, std::uint32_t& width, std::uint32_t& height);
