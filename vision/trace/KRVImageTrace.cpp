#include "vision/trace/KRVImageTrace.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <string>

#include "base/Log.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <vector>

namespace {

struct ParamDeleter {
    void operator()(potrace_param_t* p) const { potrace_param_free(p); }
};
struct StateDeleter {
    void operator()(potrace_state_t* s) const { potrace_state_free(s); }
};

constexpr int kWordBits = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);

}  // namespace

void KRVImageTrace::SetSampleStep(double step) {
    if (!(step > 0.0)) {
        WriteLog(("Tracing: a sampling step of " + std::to_string(step) + " is not above 0; the step stays " +
                  std::to_string(m_dSampleStep))
                     .c_str());
        return;
    }
    m_dSampleStep = step;
}

namespace {

// Each byte with its bits in the opposite order (a comparison mask has its first pixel lowest,
// a bitmap word its first pixel highest).
const std::array<unsigned char, 256>& ReversedBytes() {
    static const auto table = [] {
        std::array<unsigned char, 256> t{};
        for (int v = 0; v < 256; ++v) {
            int r = 0;
            for (int b = 0; b < 8; ++b) {
                r |= ((v >> b) & 1) << (7 - b);
            }
            t[static_cast<std::size_t>(v)] = static_cast<unsigned char>(r);
        }
        return t;
    }();
    return table;
}

void PrepareBitmap(int w, int h, TraceBitmap& out) {
    const int dy = (w + kWordBits - 1) / kWordBits;
    out.m_words.assign(static_cast<std::size_t>(dy) * static_cast<std::size_t>(h), 0);
    out.m_bitmap.w = w;
    out.m_bitmap.h = h;
    out.m_bitmap.dy = dy;
    out.m_bitmap.map = out.m_words.data();
}

// Packs one row of grey values into bitmap words, a bit set where the value is above the
// threshold: pixel x gives the bit of word x / kWordBits counted from the most significant end,
// and a short last word keeps its pixels in the leading bits.
void PackRow(const unsigned char* row, int w, int threshold, potrace_word* words) {
    const int wordCount = (w + kWordBits - 1) / kWordBits;
    if (threshold >= 255 || threshold < 0) {
        // No value is above 255; every value is above a negative threshold.
        const potrace_word all = threshold < 0 ? ~potrace_word{0} : potrace_word{0};
        for (int k = 0; k < wordCount; ++k) {
            const int used = std::min(kWordBits, w - k * kWordBits);
            words[k] = used == kWordBits ? all : all << (kWordBits - used);
        }
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    if constexpr (kWordBits == 64) {
        // Sixteen pixels at a time: an unsigned comparison as a signed one of the values with
        // their top bit flipped; the mask has the first pixel lowest, so each byte is reversed.
        const auto& reversed = ReversedBytes();
        const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
        const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold ^ 0x80));
        for (int k = 0; (k + 1) * kWordBits <= w; ++k, x += kWordBits) {
            std::uint64_t word = 0;
            for (int c = 0; c < 4; ++c) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 16 * c));
                const unsigned set = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_xor_si128(bytes, flip), limit)));
                const std::uint64_t first = reversed[set & 0xFFu];
                const std::uint64_t second = reversed[set >> 8];
                word |= ((first << 8) | second) << (48 - 16 * c);
            }
            words[k] = static_cast<potrace_word>(word);
        }
    }
#endif
    for (int k = x / kWordBits; k < wordCount; ++k) {
        const int end = std::min(w, x + kWordBits);
        const int used = end - x;
        potrace_word word = 0;
        for (; x < end; ++x) {
            word = (word << 1) | (row[x] > threshold ? 1u : 0u);
        }
        words[k] = used == kWordBits ? word : word << (kWordBits - used);
    }
}

}  // namespace

namespace {

// The grey of a colour pixel is OpenCV's cvtColor's for 8-bit pictures, so that a picture traces
// the same whether it comes in colour or already grey: (3735 B + 19235 G + 9798 R + 2^14) >> 15.
constexpr int kBlueWeight = 3735;
constexpr int kGreenWeight = 19235;
constexpr int kRedWeight = 9798;
constexpr int kGreyShift = 15;

// The smallest weighted sum whose grey is above the threshold: grey > t is sum >= this.
std::int32_t SumLimit(int threshold) {
    const int t = std::clamp(threshold, -1, 255);
    return ((t + 1) << kGreyShift) - (1 << (kGreyShift - 1));
}

std::int32_t WeightedSum(const unsigned char* pixel) {
    return kBlueWeight * pixel[0] + kGreenWeight * pixel[1] + kRedWeight * pixel[2];
}

#if defined(__GNUC__) && defined(__x86_64__)
#define RUVIRI_TRACE_AVX2 1
// A large picture is read once, from memory: each word's bytes are asked for 8 KB ahead (about a
// row of a large colour picture), which brings them in well before they are packed. A request past
// the picture's end is only a hint and reads nothing.
constexpr std::size_t kPrefetchAhead = 8192;
template <int Channels>
inline void PrefetchWordAhead(const unsigned char* p) {
    for (int line = 0; line < Channels; ++line) {
        const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(p) + kPrefetchAhead + 64 * line;
        _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
    }
}
// Whether the 64 pixels at p are one grey: every colour byte equal to the first. Alpha takes no
// part. The comparisons are independent and joined in a tree, so the check costs about one load
// per 32 bytes.
// Non-zero in the bytes of the chunk-th 32 bytes at p that differ from first.
__attribute__((target("avx2"))) inline __m256i DiffersFrom(const unsigned char* p, int chunk, __m256i first) {
    return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * chunk)), first);
}

template <int Channels>
__attribute__((target("avx2"))) bool OneGreyAvx2(const unsigned char* p) {
    static_assert(Channels == 3 || Channels == 4);
    const __m256i first = _mm256_set1_epi8(static_cast<char>(p[0]));
    __m256i any =
        _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(DiffersFrom(p, 0, first), DiffersFrom(p, 1, first)),
                                        _mm256_or_si256(DiffersFrom(p, 2, first), DiffersFrom(p, 3, first))),
                        _mm256_or_si256(DiffersFrom(p, 4, first), DiffersFrom(p, 5, first)));
    if constexpr (Channels == 4) {
        any = _mm256_and_si256(
            _mm256_or_si256(any, _mm256_or_si256(DiffersFrom(p, 6, first), DiffersFrom(p, 7, first))),
            _mm256_set1_epi32(0x00FFFFFF));
    }
    return _mm256_testz_si256(any, any) != 0;
}

// The whole words of a BGR or BGRA row, eight pixels at a time: each pixel's weighted sum is
// compared with the limit. Answers how many words it packed. No load reaches past the pixels.
template <int Channels>
__attribute__((target("avx2"))) int PackColourWordsAvx2(const unsigned char* row, int w, std::int32_t limit,
                                                        potrace_word* words) {
    static_assert(kWordBits == 64);
    const auto& reversed = ReversedBytes();
    // Each pixel in a 32-bit lane of its own: blue and green as a pair of 16-bit values, red alone,
    // so that two multiply-adds and an addition give its weighted sum. Eight BGR pixels are read as
    // their first and last 16 bytes: pixels 4 to 7 start at byte 4 of the upper half.
    const __m256i blueGreen =
        Channels == 3 ? _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1, 4, -1, 5,
                                         -1, 7, -1, 8, -1, 10, -1, 11, -1, 13, -1, 14, -1)
                      : _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1,
                                         -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
    const __m256i red = Channels == 3
                            ? _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 6,
                                               -1, -1, -1, 9, -1, -1, -1, 12, -1, -1, -1, 15, -1, -1, -1)
                            : _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1,
                                               2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
    const __m256i blueGreenWeights = _mm256_set1_epi32((kGreenWeight << 16) | kBlueWeight);
    const __m256i redWeight = _mm256_set1_epi32(kRedWeight);
    const __m256i bound = _mm256_set1_epi32(limit - 1);
    int k = 0;
    for (; (k + 1) * kWordBits <= w; ++k) {
        const unsigned char* p = row + static_cast<std::size_t>(k) * kWordBits * Channels;
        PrefetchWordAhead<Channels>(p);
        // A run of one grey (white paper, black ink: most of a drawing) is one comparison: the
        // grey of (v, v, v) is v.
        if (OneGreyAvx2<Channels>(p)) {
            words[k] = (p[0] << kGreyShift) >= limit ? ~potrace_word{0} : potrace_word{0};
            continue;
        }
        std::uint64_t word = 0;
        for (int j = 0; j < 8; ++j) {
            __m256i px;
            if constexpr (Channels == 3) {
                const unsigned char* q = p + 24 * j;
                px = _mm256_inserti128_si256(
                    _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 8)), 1);
            } else {
                px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
            }
            const __m256i sums =
                _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(px, blueGreen), blueGreenWeights),
                                 _mm256_madd_epi16(_mm256_shuffle_epi8(px, red), redWeight));
            const unsigned set = static_cast<unsigned>(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(sums, bound))));
            word |= static_cast<std::uint64_t>(reversed[set]) << (56 - 8 * j);
        }
        words[k] = static_cast<potrace_word>(word);
    }
    return k;
}

// Where the permutes of the packer below take each lane's bytes from: lane j holds pixel 15 - j,
// its blue and green as two 16-bit values, its red alone (the other bytes are cleared by masks).
template <int Channels>
struct PixelPermutes {
    alignas(64) std::array<unsigned char, 64> blueGreen{};
    alignas(64) std::array<unsigned char, 64> red{};
    constexpr PixelPermutes() {
        for (int lane = 0; lane < 16; ++lane) {
            const int pixel = (15 - lane) * Channels;
            blueGreen[static_cast<std::size_t>(4 * lane)] = static_cast<unsigned char>(pixel);
            blueGreen[static_cast<std::size_t>(4 * lane + 2)] = static_cast<unsigned char>(pixel + 1);
            red[static_cast<std::size_t>(4 * lane)] = static_cast<unsigned char>(pixel + 2);
        }
    }
};

// The same words sixteen pixels at a time on processors with AVX-512 (byte permutes): a pixel's
// blue and green and its red are moved into a 32-bit lane of their own by one permute each, and
// its weighted sum is compared exactly as above. The lanes take the pixels in reverse, so that a
// comparison mask has its first pixel highest, as a bitmap word has.
template <int Channels>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int PackColourWordsAvx512(const unsigned char* row,
                                                                                 int w, std::int32_t limit,
                                                                                 potrace_word* words) {
    static_assert(kWordBits == 64);
    static constexpr PixelPermutes<Channels> kPermutes;
    const __m512i blueGreen = _mm512_load_si512(kPermutes.blueGreen.data());
    const __m512i red = _mm512_load_si512(kPermutes.red.data());
    constexpr __mmask64 kBlueGreenBytes = 0x5555555555555555ull;
    constexpr __mmask64 kRedBytes = 0x1111111111111111ull;
    // The bytes of sixteen pixels, and the colour bytes of 64 (alpha takes no part in a grey).
    constexpr __mmask64 kGroupBytes = Channels == 3 ? 0x0000FFFFFFFFFFFFull : ~0ull;
    constexpr __mmask64 kColourBytes = Channels == 3 ? ~0ull : 0x7777777777777777ull;
    const __m512i blueGreenWeights = _mm512_set1_epi32((kGreenWeight << 16) | kBlueWeight);
    const __m512i redWeight = _mm512_set1_epi32(kRedWeight);
    const __m512i bound = _mm512_set1_epi32(limit - 1);
    int k = 0;
    for (; (k + 1) * kWordBits <= w; ++k) {
        const unsigned char* p = row + static_cast<std::size_t>(k) * kWordBits * Channels;
        PrefetchWordAhead<Channels>(p);
        // A run of one grey is one comparison of each 64 bytes with the first.
        const __m512i first = _mm512_set1_epi8(static_cast<char>(p[0]));
        __mmask64 differ = 0;
        for (int chunk = 0; chunk < Channels; ++chunk) {
            differ |= _mm512_mask_cmpneq_epi8_mask(kColourBytes, _mm512_loadu_si512(p + 64 * chunk), first);
        }
        if (differ == 0) {
            words[k] = (p[0] << kGreyShift) >= limit ? ~potrace_word{0} : potrace_word{0};
            continue;
        }
        std::uint64_t word = 0;
        for (int group = 0; group < 4; ++group) {
            const __m512i px = _mm512_maskz_loadu_epi8(kGroupBytes, p + 16 * Channels * group);
            const __m512i sums = _mm512_add_epi32(
                _mm512_madd_epi16(_mm512_maskz_permutexvar_epi8(kBlueGreenBytes, blueGreen, px),
                                  blueGreenWeights),
                _mm512_madd_epi16(_mm512_maskz_permutexvar_epi8(kRedBytes, red, px), redWeight));
            word |= static_cast<std::uint64_t>(_mm512_cmpgt_epi32_mask(sums, bound)) << (48 - 16 * group);
        }
        words[k] = static_cast<potrace_word>(word);
    }
    return k;
}
#endif

thread_local TraceBitmapInstructions t_widestInstructions = TraceBitmapInstructions::Avx512;

// Pictures of at least this many bytes are packed in bands of at least kMinBandRows rows on
// several threads; smaller ones take less time than the threads take to start.
constexpr std::size_t kBandedBytes = std::size_t{2} << 20;
constexpr int kMinBandRows = 64;

// Packs one BGR or BGRA row as PackRow packs a grey one, its grey computed on the way.
void PackColourRow(const unsigned char* row, int w, int channels, int threshold,
                   TraceBitmapInstructions widest, potrace_word* words) {
    const std::int32_t limit = SumLimit(threshold);
    int k = 0;
#if defined(RUVIRI_TRACE_AVX2)
    static const bool avx512 = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx512 && widest == TraceBitmapInstructions::Avx512) {
        k = channels == 3 ? PackColourWordsAvx512<3>(row, w, limit, words)
                          : PackColourWordsAvx512<4>(row, w, limit, words);
    } else if (avx2 && widest != TraceBitmapInstructions::Plain) {
        k = channels == 3 ? PackColourWordsAvx2<3>(row, w, limit, words)
                          : PackColourWordsAvx2<4>(row, w, limit, words);
    }
#endif
    const int wordCount = (w + kWordBits - 1) / kWordBits;
    for (int x = k * kWordBits; k < wordCount; ++k) {
        const int end = std::min(w, x + kWordBits);
        const int used = end - x;
        potrace_word word = 0;
        for (; x < end; ++x) {
            word =
                (word << 1) | (WeightedSum(row + static_cast<std::size_t>(x) * channels) >= limit ? 1u : 0u);
        }
        words[k] = used == kWordBits ? word : word << (kWordBits - used);
    }
}

// ORs n packed bits (zero after the n-th) into a row starting at the given bit. Each word of the
// row is written once: the bits that spill over into the next word are carried in a register.
void OrBitsAt(const potrace_word* bits, int n, int offset, potrace_word* row, int rowWords) {
    const int count = (n + kWordBits - 1) / kWordBits;
    potrace_word* out = row + offset / kWordBits;
    const int shift = offset % kWordBits;
    if (shift == 0) {
        for (int i = 0; i < count; ++i) {
            out[i] |= bits[i];
        }
        return;
    }
    const int room = rowWords - offset / kWordBits;
    potrace_word carry = 0;
    int i = 0;
    for (; i < count; ++i) {
        out[i] |= carry | (bits[i] >> shift);
        carry = bits[i] << (kWordBits - shift);
    }
    if (i < room) {
        out[i] |= carry;
    }
}

}  // namespace

void BuildTraceBitmap(const cv::Mat& picture, int threshold, int frame, TraceBitmap& out) {
    frame = std::max(frame, 0);
    const int channels = picture.channels();
    const int w = picture.cols + 2 * frame;
    const int h = picture.rows + 2 * frame;
    PrepareBitmap(w, h, out);
    const int dy = out.m_bitmap.dy;
    auto words = [&out, dy](int y) { return out.m_words.data() + static_cast<std::size_t>(y) * dy; };
    // White is above every threshold below 255.
    const bool white = threshold < 255;
    // A row of the frame alone: its columns white, the picture's columns clear.
    std::vector<potrace_word> edges(static_cast<std::size_t>(dy), 0);
    if (white) {
        for (int x = 0; x < w; ++x) {
            if (x < frame || x >= frame + picture.cols) {
                edges[static_cast<std::size_t>(x / kWordBits)] |= potrace_word{1}
                                                                  << (kWordBits - 1 - x % kWordBits);
            }
        }
        if (frame > 0) {
            // The frame's own rows are white across.
            const std::vector<unsigned char> whiteRow(static_cast<std::size_t>(w), 255);
            PackRow(whiteRow.data(), w, threshold, words(0));
            for (int y = 0; y < frame; ++y) {
                std::copy(words(0), words(0) + dy, words(y));
                std::copy(words(0), words(0) + dy, words(h - 1 - y));
            }
        }
    }
    // The calling thread's choice holds for the rows packed on other threads too.
    const TraceBitmapInstructions widest = t_widestInstructions;
    const auto packRows = [&](const cv::Range& rows) {
        std::vector<potrace_word> packed(
            static_cast<std::size_t>((picture.cols + kWordBits - 1) / kWordBits));
        for (int y = rows.start; y < rows.end; ++y) {
            // Without a frame the row is packed in place; with one it is packed aligned and moved in.
            potrace_word* target = frame == 0 ? words(y) : packed.data();
            const unsigned char* row = picture.ptr<unsigned char>(y);
            if (channels == 1) {
                PackRow(row, picture.cols, threshold, target);
            } else {
                PackColourRow(row, picture.cols, channels, threshold, widest, target);
            }
            if (frame != 0) {
                potrace_word* dest = words(frame + y);
                std::copy(edges.begin(), edges.end(), dest);
                OrBitsAt(packed.data(), picture.cols, frame, dest, dy);
            }
        }
    };
    // A large picture is read from memory faster by several cores: its rows are packed in bands on
    // OpenCV's threads (as many as the program may use; on one core the bands are packed here).
    const std::size_t bytes = picture.total() * picture.elemSize();
    if (bytes >= kBandedBytes && cv::getNumThreads() > 1) {
        const int bands = std::min(cv::getNumThreads(), std::max(1, picture.rows / kMinBandRows));
        cv::parallel_for_(cv::Range(0, picture.rows), packRows, static_cast<double>(bands));
    } else {
        packRows(cv::Range(0, picture.rows));
    }
}

void LimitTraceBitmapInstructions(TraceBitmapInstructions widest) {
    t_widestInstructions = widest;
}

void BuildTraceBitmap(const cv::Mat& grey, int threshold, TraceBitmap& out) {
    BuildTraceBitmap(grey, threshold, 0, out);
}

bool KRVImageTrace::Trace(const cv::Mat& image, int frame) {
    const int channels = image.channels();
    if (image.empty() || image.depth() != CV_8U || (channels != 1 && channels != 3 && channels != 4)) {
        WriteLog("Tracing: the picture is not an 8-bit picture with 1, 3 or 4 channels; nothing is traced.");
        return false;
    }
    // The bitmap is made straight from the picture in one pass: grey and threshold are computed
    // while the bits are packed, and the frame's columns and rows are set white around them.
    TraceBitmap bitmap;
    BuildTraceBitmap(image, m_nThreshold, frame, bitmap);
    const std::unique_ptr<potrace_param_t, ParamDeleter> param(potrace_param_default());
    if (!param) {
        return false;
    }
    param->alphamax = m_dAlphaMax;
    param->opttolerance = m_dOptTolerance;
    param->turdsize = m_nTurdSize;
    const std::unique_ptr<potrace_state_t, StateDeleter> state(potrace_trace(param.get(), &bitmap.m_bitmap));
    if (!state || state->status != POTRACE_STATUS_OK) {
        return false;
    }
    m_outlines.clear();
    m_coordinates.clear();
    CollectOutlines(state->plist, m_dSampleStep, m_dMinArea, m_dMaxArea, m_nOutermostOnly, m_outlines,
                    m_coordinates);
    return true;
}

namespace {

// The points of the flattening: plain coordinates, so that a curve's many points make no objects.
struct PlanePoint {
    double x;
    double y;
};

[[gnu::always_inline]] inline PlanePoint Lerp(const PlanePoint& a, const PlanePoint& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The cubic's point at t by de Casteljau's construction.
[[gnu::always_inline]] inline PlanePoint Bezier(const PlanePoint& p0, const PlanePoint& p1,
                                                const PlanePoint& p2, const PlanePoint& p3, double t) {
    const PlanePoint q0 = Lerp(p0, p1, t);
    const PlanePoint q1 = Lerp(p1, p2, t);
    const PlanePoint q2 = Lerp(p2, p3, t);
    const PlanePoint r0 = Lerp(q0, q1, t);
    const PlanePoint r1 = Lerp(q1, q2, t);
    return Lerp(r0, r1, t);
}

int StepCount(const PlanePoint& p0, const PlanePoint& p1, const PlanePoint& p2, const PlanePoint& p3,
              double step) {
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                          std::hypot(p3.x - p2.x, p3.y - p2.y);
    const double count = length / step;
    // A count beyond an int (or not a number) cannot come from a picture; it gets the minimum.
    int n = count >= 0.0 && count < static_cast<double>(INT_MAX) ? static_cast<int>(count) : 0;
    if (n < 3) {
        n = 3;
    }
    return n;
}

PlanePoint Plane(const CPoint3D& p) {
    return {p.m_dX, p.m_dY};
}

PlanePoint Plane(const potrace_dpoint_t& p) {
    return {p.x, p.y};
}

void AppendOutline(const potrace_path_t* path, TracedOutline::Kind kind, double step,
                   std::vector<TracedOutline>& outlines, std::vector<double>& coordinates) {
    TracedOutline outline;
    outline.m_kind = kind;
    outline.m_first = coordinates.size() / 2;
    outline.m_count = FlattenPath(path, step, coordinates);
    outlines.push_back(outline);
}

// A polyline through count vertices of coordinates from pair first on.
CPolyline* PolylineOf(const std::vector<double>& coordinates, std::size_t first, std::size_t count) {
    auto polyline = std::make_unique<CPolyline>();
    for (std::size_t i = first; i < first + count; ++i) {
        polyline->AddVertexXYZ(coordinates[2 * i], coordinates[2 * i + 1], 0.0);
    }
    return polyline.release();
}

}  // namespace

void CollectOutlines(const potrace_path_t* list, double step, double minArea, double maxArea, int outermost,
                     std::vector<TracedOutline>& outlines, std::vector<double>& coordinates) {
    int counter = 1;
    for (const potrace_path_t* path = list; path != nullptr; path = path->next) {
        if (path->sign != '+') {
            continue;  // holes are reached through their region
        }
        if (outermost > 0 && counter > 1) {
            break;
        }
        // The area is an int; the default upper bound does not fit one.
        const double area = static_cast<double>(path->area);
        if (minArea < area && area < maxArea) {
            AppendOutline(path, counter == 1 ? TracedOutline::Kind::Frame : TracedOutline::Kind::Region, step,
                          outlines, coordinates);
            for (const potrace_path_t* child = path->childlist; child != nullptr; child = child->sibling) {
                if (child->sign == '-' && static_cast<double>(child->area) > minArea) {
                    AppendOutline(child, TracedOutline::Kind::Hole, step, outlines, coordinates);
                }
            }
        }
        ++counter;
    }
}

void DeleteOutlineGroups(std::vector<TraceOutlineGroup>& groups) {
    for (TraceOutlineGroup& group : groups) {
        delete group.m_pOuter;
        group.m_pOuter = nullptr;
        for (CPolyline* hole : group.m_vecHoles) {
            delete hole;
        }
        group.m_vecHoles.clear();
    }
    groups.clear();
}

namespace {

// The outlines as groups of new polylines: a region's outline starts a group, its holes follow it.
std::vector<TraceOutlineGroup> GroupsOf(const std::vector<TracedOutline>& outlines,
                                        const std::vector<double>& coordinates) {
    std::vector<TraceOutlineGroup> groups;
    for (const TracedOutline& outline : outlines) {
        CPolyline* polyline = PolylineOf(coordinates, outline.m_first, outline.m_count);
        if (outline.m_kind == TracedOutline::Kind::Hole && !groups.empty()) {
            groups.back().m_vecHoles.push_back(polyline);
        } else {
            TraceOutlineGroup group;
            group.m_pOuter = polyline;
            group.m_bFrame = outline.m_kind == TracedOutline::Kind::Frame;
            groups.push_back(group);
        }
    }
    return groups;
}

}  // namespace

std::vector<TraceOutlineGroup> KRVImageTrace::GetGroups() const {
    return GroupsOf(m_outlines, m_coordinates);
}

std::vector<TraceOutlineGroup> CollectOutlineGroups(const potrace_path_t* list, double step, double minArea,
                                                    double maxArea, int outermost) {
    std::vector<TracedOutline> outlines;
    std::vector<double> coordinates;
    CollectOutlines(list, step, minArea, maxArea, outermost, outlines, coordinates);
    return GroupsOf(outlines, coordinates);
}

std::optional<TraceOutlineGroup> MakeOutlineGroup(const potrace_path_t* path, double step, double minArea,
                                                  double maxArea, bool skipHoles, bool checkOnly) {
    // The area is an int; the default upper bound does not fit one.
    const double area = static_cast<double>(path->area);
    if (!(minArea < area && area < maxArea)) {
        return std::nullopt;
    }
    TraceOutlineGroup group;
    if (checkOnly) {
        return group;
    }
    group.m_pOuter = PathToPolyline(path, step, minArea);
    if (!skipHoles) {
        group.m_vecHoles = CollectHoles(path, step, minArea);
    }
    return group;
}

std::vector<CPolyline*> CollectHoles(const potrace_path_t* path, double step, double minArea) {
    std::vector<CPolyline*> holes;
    for (const potrace_path_t* child = path->childlist; child != nullptr; child = child->sibling) {
        if (child->sign == '-' && static_cast<double>(child->area) > minArea) {
            if (CPolyline* hole = PathToPolyline(child, step, minArea)) {
                holes.push_back(hole);
            }
        }
    }
    return holes;
}

CPolyline* PathToPolyline(const potrace_path_t* path, double step, double minArea) {
    if (static_cast<double>(path->area) < minArea) {
        return nullptr;
    }
    std::vector<double> coordinates;
    const std::size_t count = FlattenPath(path, step, coordinates);
    return PolylineOf(coordinates, 0, count);
}

std::size_t FlattenPath(const potrace_path_t* path, double step, std::vector<double>& coordinates) {
    const std::size_t before = coordinates.size();
    const potrace_curve_t& curve = path->curve;
    for (int i = 0; i < curve.n; ++i) {
        const potrace_dpoint_t* c = curve.c[i];
        if (curve.tag[i] == POTRACE_CURVETO) {
            // A segment starts where the one before ended, the first where the last ends.
            const PlanePoint start = coordinates.size() > before
                                         ? PlanePoint{coordinates[coordinates.size() - 2], coordinates.back()}
                                         : Plane(curve.c[curve.n - 1][2]);
            const PlanePoint c0 = Plane(c[0]);
            const PlanePoint c1 = Plane(c[1]);
            const PlanePoint c2 = Plane(c[2]);
            const int n = StepCount(start, c0, c1, c2, step);
            const std::size_t at = coordinates.size();
            coordinates.resize(at + 2 * static_cast<std::size_t>(n));
            double* out = coordinates.data() + at;
            for (int k = 1; k <= n; ++k) {
                const PlanePoint p = Bezier(start, c0, c1, c2, static_cast<double>(k) / n);
                *out++ = p.x;
                *out++ = p.y;
            }
        } else if (curve.tag[i] == POTRACE_CORNER) {
            coordinates.insert(coordinates.end(), {c[1].x, c[1].y, c[2].x, c[2].y});
        }
    }
    return (coordinates.size() - before) / 2;
}

int BezierStepCount(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                    double step) {
    return StepCount(Plane(p0), Plane(p1), Plane(p2), Plane(p3), step);
}

CPoint3D LerpPoint(const CPoint3D& a, const CPoint3D& b, double t) {
    const PlanePoint p = Lerp(Plane(a), Plane(b), t);
    return CPoint3D(p.x, p.y, 0.0);
}

CPoint3D BezierPoint(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                     double t) {
    const PlanePoint p = Bezier(Plane(p0), Plane(p1), Plane(p2), Plane(p3), t);
    return CPoint3D(p.x, p.y, 0.0);
}
