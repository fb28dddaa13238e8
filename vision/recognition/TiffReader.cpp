/*
 * Walks the directory chain of a TIFF file and copies the strips of one frame into a caller's
 * buffer. OpenTiffFile reads the header, which fixes the byte order for all later numbers, and
 * then the first directory. ReadNextTiffFrame replaces the frame with the following one, so the
 * getters and ReadTiffSamples answer for the frame read last. Fail records an error in the shared
 * record, and nothing here clears it again before the record is closed.
 */
#include "vision/recognition/TiffReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int kLittleEndian = 2;
constexpr int kBigEndian = 1;

constexpr const char* kNoMoreImages = "no more images in TIF file";
constexpr const char* kNotRecognized = "TIFF format not recognized";

void Fail(TiffImageFile* file, const char* message) {
    file->error = true;
    file->message = message;
}

bool SeekTo(TiffImageFile* file, std::uint64_t offset) {
    // fseeko takes a signed offset, so the bound is tested before the cast; a larger offset fails
    // without moving the stream.
    return offset <= 0x7FFFFFFFFFFFull && fseeko(file->file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool ReadBytes(TiffImageFile* file, void* out, std::size_t count) {
    return std::fread(out, 1, count, file->file) == count;
}

// Numbers in the file's byte order; false at the end of the file.
bool Read16(TiffImageFile* file, std::uint16_t& value) {
    unsigned char b[2];
    if (!ReadBytes(file, b, 2))
        return false;
    // Shifting the bytes together gives the same number on any host: the bytes 01 02 are 513 in an
    // "II" file and 258 in an "MM" file.
    value =
        file->fileOrder == kLittleEndian ? std::uint16_t(b[0] | b[1] << 8) : std::uint16_t(b[0] << 8 | b[1]);
    return true;
}

bool Read32(TiffImageFile* file, std::uint32_t& value) {
    unsigned char b[4];
    if (!ReadBytes(file, b, 4))
        return false;
    // Each byte is widened to 32 bits unsigned before its shift; as a plain int, a top byte of 128
    // or more would be shifted into the sign bit.
    if (file->fileOrder == kLittleEndian)
        value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                std::uint32_t(b[3]) << 24;
    else
        value = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 |
                std::uint32_t(b[3]);
    return true;
}

// The count is what the file claims, the values are what could be read, so there may be fewer
// values than the count says. ReadTiffSamples compares the two for the strips.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint32_t> values;  // empty when they failed their bound
    std::string bytes;                  // BYTE and ASCII values as characters
};

// One 12-byte entry at position; values stored at an offset are read there when they lie inside the file.
Entry ReadEntry(TiffImageFile* file, std::uint64_t position) {
    Entry entry;
    // These reads leave the stream at byte 8 of the entry, where its four-byte value field starts;
    // each case below relies on that position. A failed read returns an entry without values.
    if (!SeekTo(file, position) || !Read16(file, entry.tag) || !Read16(file, entry.type) ||
        !Read32(file, entry.count))
        return entry;
    const std::uint64_t count = entry.count;
    const std::uint64_t size = file->fileSize;
    std::uint32_t offset = 0;
    switch (entry.type) {
        case 1:
        case 2: {
            // Up to four bytes sit in the value field itself; with more, the field holds their
            // offset. Five bytes at offset 100 need a file of at least 105 bytes.
            if (count > 4) {
                if (!Read32(file, offset) || std::uint64_t(offset) + count > size || !SeekTo(file, offset))
                    break;
                // Allocated only after the range test, so a huge count in a damaged entry cannot
                // ask for more memory than the file is long.
                std::string bytes(static_cast<std::size_t>(count), '\0');
                if (!ReadBytes(file, bytes.data(), bytes.size()))
                    break;
                entry.bytes = std::move(bytes);
            } else {
                char field[4];
                if (!ReadBytes(file, field, 4))
                    break;
                entry.bytes.assign(field, static_cast<std::size_t>(count));
            }
            // The cast through unsigned char keeps a byte of 200 at 200; a signed char would turn
            // it into a huge 32-bit number.
            for (char ch : entry.bytes)
                entry.values.push_back(static_cast<unsigned char>(ch));
            break;
        }
        case 3: {
            // Two 16-bit values fill the four-byte field; three or more are stored elsewhere and
            // the field is their offset.
            if (count > 2) {
                if (!Read32(file, offset) || std::uint64_t(offset) + 2 * count >= size ||
                    !SeekTo(file, offset))
                    break;
                entry.values.reserve(static_cast<std::size_t>(count));
                for (std::uint64_t i = 0; i < count; ++i) {
                    std::uint16_t value = 0;
                    if (!Read16(file, value))
                        break;
                    entry.values.push_back(value);
                }
            } else {
                // Reading the field as two halves puts a single value in the first two bytes in
                // either byte order; one 32-bit read would need a shift for "MM" files.
                std::uint16_t first = 0, second = 0;
                if (!Read16(file, first) || !Read16(file, second))
                    break;
                if (count >= 1)
                    entry.values.push_back(first);
                if (count >= 2)
                    entry.values.push_back(second);
            }
            break;
        }
        case 4: {
            if (count > 1) {
                if (!Read32(file, offset) || std::uint64_t(offset) + 4 * count >= size ||
                    !SeekTo(file, offset))
                    break;
                entry.values.reserve(static_cast<std::size_t>(count));
                for (std::uint64_t i = 0; i < count; ++i) {
                    std::uint32_t value = 0;
                    if (!Read32(file, value))
                        break;
                    entry.values.push_back(value);
                }
            } else {
                std::uint32_t value = 0;
                // A count of 0 reads the field but stores nothing, so the entry stays without
                // values.
                if (Read32(file, value) && count == 1)
                    entry.values.push_back(value);
            }
            break;
        }
        case 5:
            // Rationals (resolutions) fill no field of the frame record: nothing to read.
            break;
        // Any other type is taken as one 32-bit number from the field, whatever its count.
        default: {
            std::uint32_t value = 0;
            if (Read32(file, value))
                entry.values.push_back(value);
            break;
        }
    }
    return entry;
}

std::uint32_t FirstValue(const Entry& entry) {
    // An entry without values counts as 0, so a width or height that could not be read ends up as
    // 0, which ReadTiffSamples refuses.
    return entry.values.empty() ? 0 : entry.values.front();
}

// An entry that is present replaces the frame's default even when it has no values: compression
// then changes from 1 to 0 and the samples are refused. The height travels through imageLength,
// which ReadFrame stores after its loop.
void StoreEntry(TiffFrame& frame, const Entry& entry, std::uint32_t& imageLength) {
    switch (entry.tag) {
        case 256:
            frame.width = FirstValue(entry);
            break;
        case 257:
            imageLength = FirstValue(entry);
            break;
        case 258:
            // Cleared first, so a repeated entry replaces the earlier list instead of extending
            // it.
            frame.bitsPerSample.clear();
            for (std::uint32_t value : entry.values)
                frame.bitsPerSample.push_back(static_cast<std::uint16_t>(value));
            break;
        case 259:
            frame.compression = static_cast<std::uint16_t>(FirstValue(entry));
            break;
        case 270:
            // The bytes may lack a terminating zero or hold several; c_str supplies one at the
            // end, so the strlen below stays inside the string.
            frame.description = entry.bytes;
            // The text ends at its terminating zero.
            frame.description.resize(std::strlen(frame.description.c_str()));
            // Set for an empty text too, which tells a present but empty description from a
            // missing one.
            frame.hasDescription = true;
            break;
        case 273:
            frame.stripOffsets = entry.values;
            // Tags 273 and 279 both set the strip count, and the later one in the directory wins.
            // ReadTiffSamples therefore requires both arrays to be at least that long.
            frame.stripCount = entry.count;
            break;
        case 277:
            frame.samplesPerPixel = static_cast<std::uint16_t>(FirstValue(entry));
            break;
        case 278:
            frame.rowsPerStrip = FirstValue(entry);
            break;
        case 279:
            frame.stripByteCounts = entry.values;
            frame.stripCount = entry.count;
            break;
        case 284:
            frame.planarConfiguration = static_cast<std::uint16_t>(FirstValue(entry));
            break;
        case 339:
            frame.sampleFormat = static_cast<std::uint16_t>(FirstValue(entry));
            break;
        default:
            break;
    }
}

// Reads the directory at the next-directory offset into the frame record. A directory that cannot be
// read (past the end of the file, or one already read: a looping chain) ends the chain.
void ReadFrame(TiffImageFile* file) {
    // Starting from a fresh frame keeps values of the previous directory out of this one; after a
    // failure the width and height are 0.
    file->frame = TiffFrame();
    const std::uint64_t offset = file->nextDirectory;
    const bool seen = file->readDirectories.count(file->nextDirectory) > 0;
    std::uint16_t count = 0;
    // A directory is a two-byte count, 12 bytes for each entry and the offset of the next
    // directory. At offset 8 with 10 entries, the entries fill bytes 10 to 129 and the next offset
    // starts at 130. The count must be read before the last test can use it.
    if (offset == 0 || offset + 2 >= file->fileSize || seen || !SeekTo(file, offset) ||
        !Read16(file, count) || offset + 2 + 12 * std::uint64_t(count) > file->fileSize) {
        Fail(file, kNoMoreImages);
        // With 0 here HasNextTiffFrame turns false, so a caller's loop over the frames ends.
        file->nextDirectory = 0;
        return;
    }
    file->readDirectories.insert(file->nextDirectory);
    std::uint32_t imageLength = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Entry entry = ReadEntry(file, offset + 2 + 12 * std::uint64_t(i));
        // These are the lowest and highest tags StoreEntry knows; an entry whose tag could not be
        // read has tag 0 and drops out here.
        if (entry.tag >= 256 && entry.tag <= 339)
            StoreEntry(file->frame, entry, imageLength);
    }
    file->frame.height = imageLength;
    std::uint32_t next = 0;
    // A next offset that cannot be read counts as the end of the chain; the frame just read
    // remains valid.
    if (!SeekTo(file, offset + 2 + 12 * std::uint64_t(count)) || !Read32(file, next))
        next = 0;
    file->nextDirectory = next;
}

std::uint64_t FileSizeOf(const char* path) {
    struct stat status;
    // Folders, pipes and other things that are not regular files give 0, which OpenTiffFile treats
    // as a failure.
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

void SwapSamples(unsigned char* data, std::uint64_t count, int size) {
    // Reverses each sample in place: the bytes 12 34 become 34 12, and neighbouring samples are
    // not mixed.
    for (std::uint64_t i = 0; i < count; ++i)
        std::reverse(data + i * size, data + (i + 1) * size);
}

}  // namespace

TiffImageFile* OpenTiffFile(const char* path) {
    if (!path)
        return nullptr;
    auto* file = new TiffImageFile;
    // ReadTiffSamples compares this with the file's order to decide whether samples need their
    // bytes swapped.
    file->hostOrder = std::endian::native == std::endian::little ? kLittleEndian : kBigEndian;
    file->fileSize = FileSizeOf(path);
    file->file = std::fopen(path, "rb");
    if (!file->file || file->fileSize == 0) {
        CloseTiffFile(file);
        return nullptr;
    }
    char mark[2];
    std::uint16_t magic = 0;
    if (!ReadBytes(file, mark, 2)) {
        CloseTiffFile(file);
        return nullptr;
    }
    // The byte order must be known before the first Read16, since even the number 42 is stored in
    // it.
    if (mark[0] == 'I' && mark[1] == 'I') {
        file->fileOrder = kLittleEndian;
    } else if (mark[0] == 'M' && mark[1] == 'M') {
        file->fileOrder = kBigEndian;
    } else {
        CloseTiffFile(file);
        return nullptr;
    }
    if (!Read16(file, magic) || magic != 42 || !Read32(file, file->firstDirectory)) {
        CloseTiffFile(file);
        return nullptr;
    }
    file->nextDirectory = file->firstDirectory;
    // A first directory that cannot be read still gives a record, with its error flag set. Callers
    // must therefore test TiffIsOk as well as null.
    ReadFrame(file);
    return file;
}

void CloseTiffFile(TiffImageFile* file) {
    if (!file)
        return;
    if (file->file)
        std::fclose(file->file);
    file->file = nullptr;
    delete file;
}

int CountTiffFrames(TiffImageFile* file) {
    if (!file || !file->file)
        return 0;
    const off_t position = ftello(file->file);
    // The count keeps its own set and leaves the frame, the next offset and readDirectories alone,
    // so it can run between two frame reads.
    std::set<std::uint32_t> visited;
    std::uint32_t offset = file->firstDirectory;
    int frames = 0;
    // insert reports false for an offset already in the set: a chain 8, 200, 8 ends with two
    // frames counted.
    while (offset != 0 && visited.insert(offset).second) {
        std::uint16_t count = 0;
        std::uint32_t next = 0;
        if (std::uint64_t(offset) + 2 >= file->fileSize || !SeekTo(file, offset) || !Read16(file, count) ||
            std::uint64_t(offset) + 2 + 12 * std::uint64_t(count) > file->fileSize)
            break;
        ++frames;
        if (!SeekTo(file, std::uint64_t(offset) + 2 + 12 * std::uint64_t(count)) || !Read32(file, next))
            next = 0;
        offset = next;
    }
    if (position >= 0)
        fseeko(file->file, position, SEEK_SET);
    return frames;
}

bool HasNextTiffFrame(const TiffImageFile* file) {
    return file && file->nextDirectory != 0 && file->nextDirectory < file->fileSize;
}

bool ReadNextTiffFrame(TiffImageFile* file) {
    // Tested before the read, because ReadFrame overwrites the next offset. True means a directory
    // was tried; whether it could be read shows in the error flag.
    const bool hasNext = HasNextTiffFrame(file);
    if (hasNext)
        ReadFrame(file);
    return hasNext;
}

std::uint32_t GetTiffWidth(const TiffImageFile* file) {
    return file ? file->frame.width : 0;
}

std::uint32_t GetTiffHeight(const TiffImageFile* file) {
    return file ? file->frame.height : 0;
}

const char* GetTiffDescription(const TiffImageFile* file) {
    // The pointer leads into the frame, so it is valid only until the next frame is read or the
    // file is closed.
    return file ? file->frame.description.c_str() : "";
}

std::uint16_t GetTiffSampleFormat(const TiffImageFile* file) {
    return file ? file->frame.sampleFormat : 0;
}

std::uint16_t GetTiffSamplesPerPixel(const TiffImageFile* file) {
    return file ? file->frame.samplesPerPixel : 0;
}

std::uint16_t GetTiffBitsPerSample(const TiffImageFile* file, int sample) {
    if (!file || sample < 0 || std::size_t(sample) >= file->frame.bitsPerSample.size())
        return 0;
    return file->frame.bitsPerSample[std::size_t(sample)];
}

// All tests on the layout and the strips come before the first byte is written, so a refused frame
// leaves the buffer untouched. The buffer's size is not passed in: the caller must provide width
// times height times bits / 8 bytes.
bool ReadTiffSamples(TiffImageFile* file, void* buffer, int sample) {
    if (!file)
        return false;
    if (!file->file) {
        Fail(file, "TIFF file not opened");
        return false;
    }
    const TiffFrame& frame = file->frame;
    if (frame.compression != 1) {
        Fail(file, "the compression of the file is not supported by this library");
        return false;
    }
    // With a single sample per pixel both planar configurations store the same bytes, so the
    // setting matters only from two samples on.
    if (frame.samplesPerPixel >= 2 && frame.planarConfiguration != 2) {
        Fail(file, "only planar TIFF files are supported by this library");
        return false;
    }
    if (frame.width == 0 || frame.height == 0) {
        Fail(file, "the current frame does not contain images");
        return false;
    }
    const std::uint16_t bits = GetTiffBitsPerSample(file, sample);
    if (bits != 8 && bits != 16 && bits != 32) {
        Fail(file, "this library only support 8,16 and 32 bits per sample");
        return false;
    }
    // Both arrays must name every strip, and every strip must lie inside the file.
    const std::uint32_t strips = frame.stripCount;
    if (strips == 0 || !buffer || frame.stripOffsets.size() < strips ||
        frame.stripByteCounts.size() < strips) {
        Fail(file, kNotRecognized);
        return false;
    }
    for (std::uint32_t i = 0; i < strips; ++i)
        if (std::uint64_t(frame.stripOffsets[i]) + frame.stripByteCounts[i] > file->fileSize) {
            Fail(file, kNotRecognized);
            return false;
        }
    const int sampleSize = bits / 8;
    const std::uint64_t total = std::uint64_t(frame.width) * frame.height;
    auto* out = static_cast<unsigned char*>(buffer);
    const off_t position = ftello(file->file);
    bool failed = false;
    for (std::uint32_t i = 0; i < strips && !failed; ++i) {
        // At width 100 and 16 rows per strip, strip 2 starts at sample 3200, which is byte 6400
        // for 16-bit samples.
        const std::uint64_t first = std::uint64_t(i) * frame.rowsPerStrip * frame.width;
        if (first >= total)
            continue;
        // Capped at what is left of the picture, so padding in the last strip cannot run past the
        // buffer: with height 40 the total is 4000, and strip 2 gives at most 800 samples.
        const std::uint64_t samples =
            std::min<std::uint64_t>(frame.stripByteCounts[i] / sampleSize, total - first);
        unsigned char* target = out + first * sampleSize;
        if (!SeekTo(file, frame.stripOffsets[i]) ||
            std::fread(target, 1, static_cast<std::size_t>(samples * sampleSize), file->file) !=
                static_cast<std::size_t>(samples * sampleSize)) {
            failed = true;
            break;
        }
        if (sampleSize > 1 && file->fileOrder != file->hostOrder)
            SwapSamples(target, samples, sampleSize);
    }
    // The position is put back after a failed read too, before the error is reported.
    if (position >= 0)
        fseeko(file->file, position, SEEK_SET);
    if (failed) {
        Fail(file, kNotRecognized);
        return false;
    }
    // An error recorded by an earlier call also makes the result false.
    return !file->error;
}

const char* GetTiffLastError(const TiffImageFile* file) {
    return file ? file->message.c_str() : nullptr;
}

bool TiffHasError(const TiffImageFile* file) {
    return !file || file->error;
}

bool TiffIsOk(const TiffImageFile* file) {
    return file && !file->error;
}

int GetTiffPictureSize(const char* path, std::uint32_t& width, std::uint32_t& height) {
    TiffImageFile* file = OpenTiffFile(path);
    if (!file)
        return -1;
    const bool ok = TiffIsOk(file);
    // The outputs are written only when the first directory was read, and the sizes are taken
    // before the record is freed.
    if (ok) {
        width = GetTiffWidth(file);
        height = GetTiffHeight(file);
    }
    CloseTiffFile(file);
    return ok ? 0 : -1;
}
