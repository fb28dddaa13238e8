/*
 * Checks the TIFF reader against files whose bytes the tests know. GreyFrame describes a small
 * picture, TiffBuilder turns a list of such frames into the bytes of a file, WriteFixture stores
 * them, and Open hands back a handle that closes itself. Damaged files come from patching those
 * bytes at positions worked out from the directory layout; other pictures are written by OpenCV,
 * so the reader also meets a second writer. A reader handle has a current frame and a last error,
 * so the order of calls matters: sizes and samples belong to the frame last moved to.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <opencv2/imgcodecs.hpp>

#include "tests/io/BadInputHarness.h"
#include "tests/support/TestSupport.h"
#include "view/PicSizeReader.h"
#include "vision/recognition/TiffReader.h"

namespace {

// --- Hand-built TIFF files ---

struct TagEntry {
    std::uint16_t tag;
    std::uint16_t type;  // 2 ASCII, 3 SHORT, 4 LONG
    // Used for types other than 2; type 3 takes two bytes a value, the rest four. An empty list
    // gives an entry with count 0 and a zero value field, which one case below patches into a
    // false count.
    std::vector<std::uint32_t> values;
    // Written as it stands, with its length as the count, so a terminating zero must be part of
    // the string if the file is to have one.
    std::string text;  // ASCII values
};

// One frame before it has file positions. Build adds tag 279 itself whenever there are strips, and
// tag 273 unless stripOffsetsEntry is false, so put a 273 of your own into entries only with that
// flag off.
struct FrameLayout {
    std::vector<TagEntry> entries;  // strip offsets are filled in from strips
    std::vector<std::string> strips;
    bool stripOffsetsEntry = true;
};

// Writes header, then per frame its strips, its out-of-line values and its directory, chained in order.
class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian) : m_big(bigEndian) {}

    // Appends to m_bytes, so its length is the file offset of whatever comes next. Links that
    // point forward are written as 0 and patched once the target's place is known. For
    // GreyFrame(2, 2, 1) the strips lie at 8 and 10, the two out-of-line lists at 12 and 20, the
    // directory at 28 and its next-directory field at 138.
    std::string Build(const std::vector<FrameLayout>& frames, bool loop = false) {
        m_bytes.assign(m_big ? "MM" : "II");
        Put16(42);
        const std::size_t firstOffsetAt = m_bytes.size();
        Put32(0);
        std::size_t previousNextAt = firstOffsetAt;
        std::size_t firstDirectory = 0;
        for (const FrameLayout& frame : frames) {
            std::vector<std::uint32_t> offsets, counts;
            for (const std::string& strip : frame.strips) {
                offsets.push_back(static_cast<std::uint32_t>(m_bytes.size()));
                counts.push_back(static_cast<std::uint32_t>(strip.size()));
                m_bytes += strip;
            }
            std::vector<TagEntry> entries = frame.entries;
            if (!frame.strips.empty()) {
                if (frame.stripOffsetsEntry)
                    entries.push_back({273, 4, offsets, {}});
                entries.push_back({279, 4, counts, {}});
            }
            // TIFF wants directory entries in rising tag order. std::sort does not keep the order
            // of equal tags, so a frame should hold a tag once.
            std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.tag < b.tag; });
            // Out-of-line values first, remembering where each went.
            std::map<std::size_t, std::uint32_t> outOfLine;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const TagEntry& e = entries[i];
                // Bytes the value needs: two SHORTs take 4 and still fit into the entry, three
                // take 6 and go out of line.
                const std::size_t size =
                    e.type == 2 ? e.text.size() : e.values.size() * (e.type == 3 ? 2 : 4);
                if (size <= 4)
                    continue;
                // The key is the index after sorting, and the loop that writes the directory looks
                // it up. Changing the order of entries between the two loops would give values to
                // the wrong tags.
                outOfLine[i] = static_cast<std::uint32_t>(m_bytes.size());
                if (e.type == 2)
                    m_bytes += e.text;
                else
                    for (std::uint32_t v : e.values) {
                        if (e.type == 3)
                            Put16(static_cast<std::uint16_t>(v));
                        else
                            Put32(v);
                    }
            }
            // TIFF directories start at even offsets. GreyFrame(3, 3, 1) has 9 strip bytes and two
            // 12-byte lists after the 8-byte header, which ends at 41, so one byte of padding
            // moves the directory to 42.
            if (m_bytes.size() % 2)
                m_bytes += '\0';
            const std::uint32_t directory = static_cast<std::uint32_t>(m_bytes.size());
            // 0 can mean "not set yet", because the header already takes the first 8 bytes.
            if (!firstDirectory)
                firstDirectory = directory;
            // Links this directory to the one before it, or to the header for the first frame,
            // since previousNextAt starts at the header's offset field.
            Patch32(previousNextAt, directory);
            Put16(static_cast<std::uint16_t>(entries.size()));
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const TagEntry& e = entries[i];
                Put16(e.tag);
                Put16(e.type);
                Put32(static_cast<std::uint32_t>(e.type == 2 ? e.text.size() : e.values.size()));
                // The last four bytes of an entry hold the value itself if it fits, otherwise the
                // offset noted above.
                if (outOfLine.count(i)) {
                    Put32(outOfLine[i]);
                } else if (e.type == 2) {
                    std::string field = e.text;
                    // Without the padding a short text would make the entry less than 12 bytes
                    // long and shift the entries behind it.
                    field.resize(4, '\0');
                    m_bytes += field;
                } else if (e.type == 3) {
                    // SHORTs fill the field from its start in both byte orders, so Put32 would not
                    // do: in MM order the value 5 must give 00 05 00 00, not 00 00 00 05.
                    Put16(e.values.empty() ? 0 : static_cast<std::uint16_t>(e.values[0]));
                    Put16(e.values.size() > 1 ? static_cast<std::uint16_t>(e.values[1]) : 0);
                } else {
                    Put32(e.values.empty() ? 0 : e.values[0]);
                }
            }
            // The 0 written here ends the chain unless a further frame or the loop option patches
            // it.
            previousNextAt = m_bytes.size();
            Put32(0);
        }
        if (loop)
            Patch32(previousNextAt, static_cast<std::uint32_t>(firstDirectory));
        return m_bytes;
    }

private:
    void Put16(std::uint16_t v) {
        if (m_big) {
            m_bytes += char(v >> 8);
            m_bytes += char(v & 0xFF);
        } else {
            m_bytes += char(v & 0xFF);
            m_bytes += char(v >> 8);
        }
    }
    void Put32(std::uint32_t v) {
        if (m_big) {
            Put16(std::uint16_t(v >> 16));
            Put16(std::uint16_t(v & 0xFFFF));
        } else {
            Put16(std::uint16_t(v & 0xFFFF));
            Put16(std::uint16_t(v >> 16));
        }
    }
    // Encodes v with Put32 into the emptied buffer, so the byte order is decided in one place,
    // then restores the saved bytes and overwrites four of them. Those four must already exist, or
    // the file would grow.
    void Patch32(std::size_t at, std::uint32_t v) {
        const std::string saved = m_bytes;
        m_bytes.clear();
        Put32(v);
        const std::string four = m_bytes;
        m_bytes = saved;
        m_bytes.replace(at, 4, four);
    }

    bool m_big;
    std::string m_bytes;
};

// A grey 8-bit frame of width × height in strips of rowsPerStrip rows (0: no RowsPerStrip tag).
FrameLayout GreyFrame(std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip, int bits = 8,
                      bool big = false) {
    // A sample is row * 16 + column, so up to a width of 16 its value tells where it belongs: row
    // 2, column 3 gives 35. big has to match the builder's byte order, because strips are copied
    // into the file as raw bytes.
    FrameLayout frame;
    frame.entries = {{256, 3, {width}, {}}, {257, 4, {height}, {}}, {258, 3, {std::uint32_t(bits)}, {}},
                     {259, 3, {1}, {}},     {262, 3, {1}, {}},      {277, 3, {1}, {}}};
    if (rowsPerStrip)
        frame.entries.push_back({278, 4, {rowsPerStrip}, {}});
    // Without the tag the whole picture becomes one strip.
    const std::uint32_t rows = rowsPerStrip ? rowsPerStrip : height;
    const int size = bits / 8;
    for (std::uint32_t first = 0; first < height; first += rows) {
        std::string strip;
        // The last strip may be short: 7 rows in strips of 3 give 3, 3 and 1.
        for (std::uint32_t r = first; r < std::min(height, first + rows); ++r)
            for (std::uint32_t c = 0; c < width; ++c) {
                // Wider samples get a second non-zero byte so that a wrong byte order shows: 35
                // becomes 0x1223, stored as 23 12, or as 12 23 with big.
                const std::uint32_t value = r * 16 + c + (size > 1 ? 0x1200 : 0);
                for (int b = 0; b < size; ++b) {
                    const int shift = big ? 8 * (size - 1 - b) : 8 * b;
                    strip += char((value >> shift) & 0xFF);
                }
            }
        frame.strips.push_back(strip);
    }
    return frame;
}

std::string WriteFixture(const std::string& name, const std::string& bytes) {
    const std::string path = (ruviri::test::ProgramFolder() / name).string();
    ruviri::test::WriteFileBytes(path, bytes);
    return path;
}

// unique_ptr calls its deleter for non-null pointers only, so a failed open needs no close.
struct Closer {
    void operator()(TiffImageFile* file) const { CloseTiffFile(file); }
};
using TiffPtr = std::unique_ptr<TiffImageFile, Closer>;

// Null if the file does not open as TIFF. A handle can also come back with its error already set,
// so a non-null result alone does not mean a readable frame.
TiffPtr Open(const std::string& path) {
    return TiffPtr(OpenTiffFile(path.c_str()));
}

// The samples are expected in the machine's own byte order, whichever order the file uses; that is
// why the buffer can be read as plain 16- and 32-bit integers.
TEST(TiffReaderTest, ReadsLittleAndBigEndianFrames) {
    for (bool big : {false, true}) {
        for (int bits : {8, 16, 32}) {
            SCOPED_TRACE(std::string(big ? "MM " : "II ") + std::to_string(bits));
            FrameLayout frame = GreyFrame(5, 7, 3, bits, big);
            // The explicit length of 15 keeps the final zero, which TIFF counts as part of an
            // ASCII value and which a conversion without a length would drop. At more than four
            // bytes the text is reached through an offset.
            frame.entries.push_back({270, 2, {}, std::string("a test picture\0", 15)});
            const std::string path = WriteFixture("frame.tif", TiffBuilder(big).Build({frame}));
            TiffPtr file = Open(path);
            ASSERT_TRUE(file);
            EXPECT_TRUE(TiffIsOk(file.get()));
            EXPECT_EQ(file->fileOrder, big ? 1 : 2);
            EXPECT_EQ(GetTiffWidth(file.get()), 5u);
            EXPECT_EQ(GetTiffHeight(file.get()), 7u);
            EXPECT_EQ(GetTiffSamplesPerPixel(file.get()), 1);
            EXPECT_EQ(GetTiffSampleFormat(file.get()), 1);
            EXPECT_EQ(GetTiffBitsPerSample(file.get(), 0), bits);
            // With one sample per pixel there is no sample 1, and the answer is 0 bits.
            EXPECT_EQ(GetTiffBitsPerSample(file.get(), 1), 0);
            EXPECT_STREQ(GetTiffDescription(file.get()), "a test picture");
            EXPECT_EQ(CountTiffFrames(file.get()), 1);
            EXPECT_FALSE(HasNextTiffFrame(file.get()));
            EXPECT_FALSE(ReadNextTiffFrame(file.get()));
            std::vector<std::uint8_t> buffer(5 * 7 * (bits / 8));
            ASSERT_TRUE(ReadTiffSamples(file.get(), buffer.data(), 0)) << GetTiffLastError(file.get());
            for (std::uint32_t r = 0; r < 7; ++r)
                for (std::uint32_t c = 0; c < 5; ++c) {
                    const std::size_t at = r * 5 + c;
                    std::uint32_t value = 0;
                    if (bits == 8)
                        value = buffer[at];
                    else if (bits == 16)
                        value = reinterpret_cast<const std::uint16_t*>(buffer.data())[at];
                    else
                        value = reinterpret_cast<const std::uint32_t*>(buffer.data())[at];
                    const std::uint32_t expected = r * 16 + c + (bits > 8 ? 0x1200 : 0);
                    // The largest value is 6 * 16 + 4 = 100, or 0x1264 in the wider formats, so
                    // nothing is lost to the 8-bit mask.
                    ASSERT_EQ(value, bits == 8 ? (expected & 0xFF) : expected) << r << "," << c;
                }
        }
    }
}

TEST(TiffReaderTest, HeadersThatAreNoTiffOpenAsNull) {
    const std::string good = TiffBuilder(false).Build({GreyFrame(2, 2, 1)});
    std::string not42 = good;
    // In II order the low byte of 42 comes first, at offset 2 behind the mark.
    not42[2] = 43;
    std::string badMark = good;
    badMark[0] = 'X';
    // "II*" has the right mark and the low byte of 42 but ends before the 8-byte header is
    // complete.
    for (const std::string& bytes : {std::string(), not42, badMark, std::string("II*")}) {
        const std::string path = WriteFixture("no.tif", bytes);
        EXPECT_FALSE(Open(path));
    }
    EXPECT_FALSE(Open((ruviri::test::ProgramFolder() / "missing.tif").string()));
    EXPECT_FALSE(Open(ruviri::test::ProgramFolder().string()));  // a folder
}

TEST(TiffReaderTest, FramesOfAChain) {
    // Three frames of different sizes, so the width alone tells which one is current.
    const std::string path = WriteFixture(
        "three.tif", TiffBuilder(true).Build({GreyFrame(4, 3, 1), GreyFrame(6, 2, 2), GreyFrame(1, 1, 1)}));
    TiffPtr file = Open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(CountTiffFrames(file.get()), 3);
    EXPECT_EQ(GetTiffWidth(file.get()), 4u);  // counting kept the frame and the position
    ASSERT_TRUE(HasNextTiffFrame(file.get()));
    EXPECT_TRUE(ReadNextTiffFrame(file.get()));
    EXPECT_EQ(GetTiffWidth(file.get()), 6u);
    EXPECT_EQ(GetTiffHeight(file.get()), 2u);
    std::vector<std::uint8_t> buffer(12);
    EXPECT_TRUE(ReadTiffSamples(file.get(), buffer.data(), 0));
    // Row 1, column 1 of a picture 6 samples wide; rows follow each other without padding.
    EXPECT_EQ(buffer[6 + 1], 16 + 1);
    EXPECT_TRUE(ReadNextTiffFrame(file.get()));
    EXPECT_FALSE(HasNextTiffFrame(file.get()));
    EXPECT_TRUE(TiffIsOk(file.get()));
}

TEST(TiffReaderTest, SampleCopyRefusals) {
    struct Case {
        std::string name;
        std::function<FrameLayout()> frame;
        std::string message;  // empty: copies
    };
    // Replaces the tag rather than adding a second entry for it, which would leave open which of
    // the two counts. The frame is taken and returned by value, so calls can follow one another.
    auto withTag = [](FrameLayout frame, TagEntry entry) {
        std::erase_if(frame.entries, [&](const TagEntry& e) { return e.tag == entry.tag; });
        frame.entries.push_back(entry);
        return frame;
    };
    const std::vector<Case> cases = {
        {"compressed",
         [&] {
             return withTag(GreyFrame(3, 3, 1), {259, 3, {5}, {}});
         },
         "the compression of the file is not supported by this library"},
        {"three chunky samples",
         [&] {
             // Tags 277 and 258 change together, so that the interleaved layout asked for by tag
             // 284 is what the reader refuses, not a missing bit count.
             FrameLayout frame = withTag(GreyFrame(3, 3, 1), {277, 3, {3}, {}});
             frame = withTag(frame, {258, 3, {8, 8, 8}, {}});
             return withTag(frame, {284, 3, {1}, {}});
         },
         "only planar TIFF files are supported by this library"},
        {"one chunky sample",
         [&] {
             // With a single sample per pixel, interleaved and planar storage are the same bytes,
             // so this must not be refused.
             return withTag(GreyFrame(3, 3, 1), {284, 3, {1}, {}});
         },
         ""},
        {"no width",
         [&] {
             return withTag(GreyFrame(3, 3, 1), {256, 3, {0}, {}});
         },
         "the current frame does not contain images"},
        {"12 bits",
         [&] {
             return withTag(GreyFrame(3, 3, 1), {258, 3, {12}, {}});
         },
         "this library only support 8,16 and 32 bits per sample"},
        {"no strip offsets",
         [&] {
             // The strip sizes in tag 279 are still written; just the positions are absent.
             FrameLayout frame = GreyFrame(3, 3, 1);
             frame.stripOffsetsEntry = false;
             return frame;
         },
         "TIFF format not recognized"},
        {"a strip beyond the file",
         [&] {
             FrameLayout frame = GreyFrame(3, 3, 3);
             frame.stripOffsetsEntry = false;
             // The entry is well formed and its value fits inline; what lies outside the small
             // file is the place it points to.
             frame.entries.push_back({273, 4, {0x7FFFFFF0u}, {}});
             return frame;
         },
         "TIFF format not recognized"},
        {"a strip count far beyond the file",
         [&] {
             FrameLayout frame = GreyFrame(3, 3, 3);
             frame.stripOffsetsEntry = false;
             frame.entries.push_back({273, 4, {}, {}});
             return frame;
         },
         "TIFF format not recognized"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string bytes = TiffBuilder(false).Build({test.frame()});
        // The search text is the start of the entry in II order: 11 01 is tag 273 (0x0111) and 04
        // 00 is type 4. The count and the value field follow at 4 and 8. The new offset 8 lies
        // inside the file, so the count alone is at fault. The lengths are given because the
        // literals contain zeros.
        if (test.name == "a strip count far beyond the file") {
            // Tag 273 with an empty value list: patch its count to 2^31 and its offset into the file.
            const std::size_t at = bytes.find(std::string("\x11\x01\x04\x00", 4));
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at + 4, 8, std::string("\x00\x00\x00\x80\x08\x00\x00\x00", 8));
        }
        TiffPtr file = Open(WriteFixture("case.tif", bytes));
        ASSERT_TRUE(file);
        // Nine samples with room for the widest format, 4 bytes each.
        std::vector<std::uint8_t> buffer(9 * 4);
        const bool copied = ReadTiffSamples(file.get(), buffer.data(), 0);
        if (test.message.empty()) {
            EXPECT_TRUE(copied) << GetTiffLastError(file.get());
            EXPECT_EQ(buffer[4], 16 + 1);
        } else {
            EXPECT_FALSE(copied);
            EXPECT_TRUE(TiffHasError(file.get()));
            EXPECT_EQ(GetTiffLastError(file.get()), test.message);
            EXPECT_EQ(GetTiffWidth(file.get()),
                      test.name == "no width" ? 0u : 3u);  // the frame stays readable
        }
    }
    // These calls accept a null handle. It counts as being in error although there is no message
    // to give, and its description is an empty text rather than null.
    EXPECT_FALSE(ReadTiffSamples(nullptr, nullptr, 0));
    EXPECT_TRUE(TiffHasError(nullptr));
    EXPECT_FALSE(TiffIsOk(nullptr));
    EXPECT_EQ(GetTiffLastError(nullptr), nullptr);
    EXPECT_EQ(CountTiffFrames(nullptr), 0);
    EXPECT_STREQ(GetTiffDescription(nullptr), "");
}

TEST(TiffReaderTest, WithoutRowsPerStripEveryStripStartsAtZero) {
    FrameLayout frame = GreyFrame(2, 2, 1);
    // The tag is removed after the strips were cut, so two strips remain. Calling GreyFrame with
    // rowsPerStrip 0 would give one strip and miss the case.
    std::erase_if(frame.entries, [](const TagEntry& e) { return e.tag == 278; });
    TiffPtr file = Open(WriteFixture("norows.tif", TiffBuilder(false).Build({frame})));
    ASSERT_TRUE(file);
    // 0xEE does not occur in this picture, so bytes the reader leaves alone can be told from
    // copied ones.
    std::vector<std::uint8_t> buffer(4, 0xEE);
    EXPECT_TRUE(ReadTiffSamples(file.get(), buffer.data(), 0));
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{16, 17, 0xEE, 0xEE}));  // the second strip over the first
}

TEST(TiffReaderTest, BrokenChainsEnd) {
    // A chain that loops back to its first directory.
    const std::string loop = TiffBuilder(false).Build({GreyFrame(2, 2, 1), GreyFrame(3, 3, 1)}, true);
    TiffPtr file = Open(WriteFixture("loop.tif", loop));
    ASSERT_TRUE(file);
    EXPECT_EQ(CountTiffFrames(file.get()), 2);
    int reads = 0;
    // Counts the successful reads, so 2 means that the third call fails. The limit of 100 keeps a
    // reader that follows the loop for ever from hanging the test.
    while (ReadNextTiffFrame(file.get()) && reads < 100)
        ++reads;
    EXPECT_EQ(reads, 2);  // the second frame, then the loop back ends the chain
    EXPECT_STREQ(GetTiffLastError(file.get()), "no more images in TIF file");

    // A directory whose entry count runs past the end of the file.
    std::string cut = TiffBuilder(false).Build({GreyFrame(2, 2, 1)});
    // Header bytes 4 to 7 hold the first directory's offset in II order; the low two are enough
    // for a file this small.
    const std::uint32_t directory = std::uint8_t(cut[4]) | std::uint8_t(cut[5]) << 8;
    // The two bytes make an entry count of 0x7FFF = 32767, which would need 393204 bytes of
    // entries.
    cut[directory] = char(0xFF);
    cut[directory + 1] = char(0x7F);
    file = Open(WriteFixture("long.tif", cut));
    ASSERT_TRUE(file);
    // The header is good, so the file opens, but the frame is in error from the start and its size
    // reads as 0.
    EXPECT_TRUE(TiffHasError(file.get()));
    EXPECT_STREQ(GetTiffLastError(file.get()), "no more images in TIF file");
    EXPECT_EQ(GetTiffWidth(file.get()), 0u);
    EXPECT_EQ(CountTiffFrames(file.get()), 0);
    EXPECT_FALSE(ReadNextTiffFrame(file.get()));
}

TEST(TiffReaderTest, ReadsUncompressedFilesWrittenByOpenCv) {
    cv::Mat grey(37, 53, CV_8UC1), deep(20, 30, CV_16UC1), colour(10, 12, CV_8UC3);
    // The odd sizes and random content would show a row that is shifted or padded. The upper bound
    // of randu is exclusive, so 256 lets 255 occur.
    cv::randu(grey, 0, 256);
    cv::randu(deep, 0, 65536);
    cv::randu(colour, cv::Scalar::all(0), cv::Scalar::all(256));
    // 1 is the TIFF code for no compression.
    const std::vector<int> uncompressed = {cv::IMWRITE_TIFF_COMPRESSION, 1};
    for (const cv::Mat& mat : {grey, deep}) {
        const std::string path = (ruviri::test::ProgramFolder() / "opencv.tif").string();
        ASSERT_TRUE(cv::imwrite(path, mat, uncompressed));
        TiffPtr file = Open(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(GetTiffWidth(file.get()), std::uint32_t(mat.cols));
        EXPECT_EQ(GetTiffHeight(file.get()), std::uint32_t(mat.rows));
        EXPECT_EQ(CountTiffFrames(file.get()), 1);
        cv::Mat out(mat.size(), mat.type());
        // A freshly made cv::Mat has no gaps between its rows, so the reader can fill it as one
        // block.
        ASSERT_TRUE(ReadTiffSamples(file.get(), out.data, 0)) << GetTiffLastError(file.get());
        EXPECT_EQ(cv::norm(out, mat, cv::NORM_INF), 0);
    }
    // Colour is written interleaved: the size is read, the samples are refused with the planar message.
    const std::string colourPath = (ruviri::test::ProgramFolder() / "colour.tif").string();
    ASSERT_TRUE(cv::imwrite(colourPath, colour, uncompressed));
    TiffPtr file = Open(colourPath);
    ASSERT_TRUE(file);
    EXPECT_EQ(GetTiffWidth(file.get()), 12u);
    EXPECT_EQ(GetTiffSamplesPerPixel(file.get()), 3);
    std::vector<std::uint8_t> buffer(12 * 10);
    EXPECT_FALSE(ReadTiffSamples(file.get(), buffer.data(), 0));
    EXPECT_STREQ(GetTiffLastError(file.get()), "only planar TIFF files are supported by this library");
    // OpenCV's default compression (LZW) is named as such.
    ASSERT_TRUE(cv::imwrite(colourPath, grey));
    file = Open(colourPath);
    ASSERT_TRUE(file);
    EXPECT_FALSE(ReadTiffSamples(file.get(), buffer.data(), 0));
    EXPECT_STREQ(GetTiffLastError(file.get()),
                 "the compression of the file is not supported by this library");
}

TEST(TiffReaderTest, PictureSizeQueryAnswersThroughTheView) {
    const std::string path = (ruviri::test::ProgramFolder() / "size.tif").string();
    ASSERT_TRUE(
        cv::imwrite(path, cv::Mat(48, 64, CV_8UC1, cv::Scalar(3)), {cv::IMWRITE_TIFF_COMPRESSION, 1}));
    // Start values that differ from the answer prove that both are written.
    std::uint32_t width = 7, height = 7;
    EXPECT_EQ(GetTiffPictureSize(path.c_str(), width, height), 0);
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 48u);

    // The reader is held in static state, shared by all CPicSizeReader objects; the test hands it
    // back as null at its end so that later tests do not inherit it.
    CPicSizeReader::SetTifSizeReader(&GetTiffPictureSize);
    width = height = 0;
    EXPECT_EQ(CPicSizeReader().GetTIFWidthHeight(path.c_str(), width, height), 0);
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 48u);
    width = height = 0;
    CPicSizeReader().GetPicWidthHeight(path.c_str(), width, height);
    EXPECT_EQ(width, 64u);
    // A failed query returns -1, seen here as 0xFFFFFFFF, and must leave the caller's width as it
    // was.
    width = height = 5;
    const std::string notTiff = WriteFixture("not.tif", "plain text, no picture");
    EXPECT_EQ(static_cast<std::uint32_t>(CPicSizeReader().GetTIFWidthHeight(notTiff.c_str(), width, height)),
              0xFFFFFFFFu);
    EXPECT_EQ(width, 5u);
    CPicSizeReader::SetTifSizeReader(nullptr);
}

// What one bad input led to. copied is true if at least one frame could be copied, while
// copiedPicture looks at the first frame alone.
struct Outcome {
    bool opened = false;
    bool copied = false;
    bool copiedPicture = false;  // the copy of the first frame equals the picture written
    int frames = 0;
};

TEST(TiffReaderTest, BadInputsEndWithTheirAnswer) {
    cv::Mat grey(30, 40, CV_8UC1);
    cv::randu(grey, 0, 256);
    const std::string samplePath = (ruviri::test::ProgramFolder() / "sample.tif").string();
    ASSERT_TRUE(cv::imwrite(samplePath, grey, {cv::IMWRITE_TIFF_COMPRESSION, 1}));
    const std::string sample = ruviri::test::ReadFileBytes(samplePath);
    // The check is given the bytes as well as the outcome, because the right answer depends on how
    // much of the sample is left.
    auto cases = ruviri::test::StandardBadInputs<Outcome>(sample, "",
                                                          [&](const std::string& bytes, const Outcome& out) {
                                                              if (bytes.size() < 8) {
                                                                  EXPECT_FALSE(out.opened);
                                                              }
                                                              // A cut file copies only while its strip and
                                                              // directory are whole, and then copies them
                                                              // right.
                                                              if (out.copied) {
                                                                  EXPECT_TRUE(out.copiedPicture);
                                                                  // Header plus 30 * 40 samples make 1208 bytes, the
                                                                  // least a file with the whole picture can have.
                                                                  EXPECT_GE(bytes.size(), 8u + 30u * 40u);
                                                              }
                                                          });
    // Counts far beyond the file: one directory whose entries all claim 2^32 − 1 values.
    std::string huge = TiffBuilder(false).Build({GreyFrame(3, 3, 1)});
    const std::uint32_t directory = std::uint8_t(huge[4]) | std::uint8_t(huge[5]) << 8;
    const int entries = std::uint8_t(huge[directory]);
    // Entry i starts 2 + 12 * i bytes into the directory, and its count sits behind tag and type,
    // 4 bytes further on. With the directory at 42, the first count is at 48.
    for (int i = 0; i < entries; ++i)
        huge.replace(directory + 2 + 12 * i + 4, 4, std::string(4, char(0xFF)));
    cases.push_back({"counts far beyond the file", huge, [](const Outcome& out) {
                         EXPECT_TRUE(out.opened);
                         EXPECT_FALSE(out.copied);
                     }});
    cases.push_back({"a chain that loops",
                     TiffBuilder(true).Build({GreyFrame(2, 2, 1), GreyFrame(2, 3, 1)}, true),
                     [](const Outcome& out) { EXPECT_EQ(out.frames, 2); }});
    std::string self = TiffBuilder(false).Build({GreyFrame(2, 2, 1)});
    const std::uint32_t first = std::uint8_t(self[4]) | std::uint8_t(self[5]) << 8;
    const int count = std::uint8_t(self[first]);
    // The next-directory field follows the last entry: 28 + 2 + 12 * 9 = 138 for this file. The
    // header's own offset is copied as bytes, so it is already in the right order.
    self.replace(first + 2 + 12 * count, 4, self.substr(4, 4));  // next directory = itself
    cases.push_back(
        {"a directory pointing at itself", self, [](const Outcome& out) { EXPECT_EQ(out.frames, 1); }});

    const std::string path = (ruviri::test::ProgramFolder() / "bad.tif").string();
    ruviri::test::RunBadInputs<Outcome>(cases, [&](const std::string& bytes) {
        ruviri::test::WriteFileBytes(path, bytes);
        Outcome out;
        TiffPtr file = Open(path);
        if (!file)
            return out;
        out.opened = true;
        out.frames = CountTiffFrames(file.get());
        // A limit of its own, so that a chain without an end cannot keep the test running.
        for (int frame = 0; frame < 1000; ++frame) {
            // Multiplied in 64 bits, since damaged sizes can overflow 32: 65536 * 65536 would wrap
            // to 0.
            const std::uint64_t samples = std::uint64_t(GetTiffWidth(file.get())) * GetTiffHeight(file.get());
            // Keeps a false size from asking for a huge buffer: 2^22 samples at 4 bytes are 16
            // MiB.
            if (samples > 0 && samples <= (1u << 22)) {
                std::vector<std::uint8_t> buffer(samples * 4);
                const bool copied = ReadTiffSamples(file.get(), buffer.data(), 0);
                // The size must match first, since a damaged width or height can still give a
                // copy, but one that cannot be compared with the 1200 bytes of grey.
                if (copied && frame == 0 && samples == std::uint64_t(grey.total()))
                    out.copiedPicture = std::equal(grey.datastart, grey.dataend, buffer.begin());
                out.copied = copied || out.copied;
            } else {
                ReadTiffSamples(file.get(), nullptr, 0);
            }
            // Called for its side effects alone: a damaged description has to be survived,
            // whatever text comes back.
            GetTiffDescription(file.get());
            if (!ReadNextTiffFrame(file.get()))
                break;
        }
        return out;
    });
}

}  // namespace
