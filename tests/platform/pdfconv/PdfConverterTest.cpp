// The PDF and PostScript conversion on documents that the tests write themselves: PDFs through
// MuPDF's own writer, PostScript by hand. The DXF that comes out is read back by the kernel's
// extraction, so what is checked is what the import sees.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/nestkernel/NestFacade.h"
#include "platform/pdfconv/PdfConverter.h"
#include "tests/io/BadInputHarness.h"
#include "tests/platform/pdfconv/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace ZavaDivedevuz;
using namespace pdftest;

namespace {

constexpr double kMm = 25.4 / 72.0;

// Page 0: a square from (36, 36) to (108, 108), filled green and stroked blue. Page 1: a circle
// of four Beziers, centre (144, 144), radius 72, stroked black.
void DrawSquareAndCircle(fz_context* ctx, fz_device* dev, int page) {
    static const float green[3] = {0.0f, 1.0f, 0.0f};
    static const float blue[3] = {0.0f, 0.0f, 1.0f};
    static const float black[3] = {0.0f, 0.0f, 0.0f};
    fz_path* path = fz_new_path(ctx);
    fz_try(ctx) {
        if (page == 0) {
            fz_rectto(ctx, path, 36, 36, 108, 108);
            fz_fill_path(ctx, dev, path, 0, fz_identity, fz_device_rgb(ctx), green, 1.0f,
                         fz_default_color_params);
            Stroke(ctx, dev, path, blue);
        } else {
            const float k = 72.0f * 0.5522847498f;
            fz_moveto(ctx, path, 216, 144);
            fz_curveto(ctx, path, 216, 144 + k, 144 + k, 216, 144, 216);
            fz_curveto(ctx, path, 144 - k, 216, 72, 144 + k, 72, 144);
            fz_curveto(ctx, path, 72, 144 - k, 144 - k, 72, 144, 72);
            fz_curveto(ctx, path, 144 + k, 72, 216, 144 - k, 216, 144);
            fz_closepath(ctx, path);
            Stroke(ctx, dev, path, black);
        }
    }
    fz_always(ctx) {
        fz_drop_path(ctx, path);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

void DrawNothing(fz_context*, fz_device*, int) {}

// Under a clip square from (72, 72) to (216, 216): a line across the page at y 144, and a square
// from (36, 36) to (252, 252) filled green and stroked blue. Then, without the clip, a line from
// (144, 20) to (600, 20) that runs off the page, and the text "Hi".
void DrawClipped(fz_context* ctx, fz_device* dev, int) {
    static const float green[3] = {0.0f, 1.0f, 0.0f};
    static const float blue[3] = {0.0f, 0.0f, 1.0f};
    static const float black[3] = {0.0f, 0.0f, 0.0f};
    fz_path* clip = nullptr;
    fz_path* across = nullptr;
    fz_path* square = nullptr;
    fz_path* off = nullptr;
    fz_var(clip);
    fz_var(across);
    fz_var(square);
    fz_var(off);
    fz_try(ctx) {
        clip = fz_new_path(ctx);
        fz_rectto(ctx, clip, 72, 72, 216, 216);
        fz_clip_path(ctx, dev, clip, 0, fz_identity, fz_infinite_rect);
        across = fz_new_path(ctx);
        fz_moveto(ctx, across, 0, 144);
        fz_lineto(ctx, across, 288, 144);
        Stroke(ctx, dev, across, black);
        square = fz_new_path(ctx);
        fz_rectto(ctx, square, 36, 36, 252, 252);
        fz_fill_path(ctx, dev, square, 0, fz_identity, fz_device_rgb(ctx), green, 1.0f,
                     fz_default_color_params);
        Stroke(ctx, dev, square, blue);
        fz_pop_clip(ctx, dev);
        off = fz_new_path(ctx);
        fz_moveto(ctx, off, 144, 20);
        fz_lineto(ctx, off, 600, 20);
        Stroke(ctx, dev, off, black);
        FillText(ctx, dev, "Hi", 100, 260);
    }
    fz_always(ctx) {
        fz_drop_path(ctx, off);
        fz_drop_path(ctx, square);
        fz_drop_path(ctx, across);
        fz_drop_path(ctx, clip);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// ---- reading the result ----------------------------------------------------------------------------

struct Result {
    int status = -1;
    std::string message;
    ImpDataPtr data;
    bool outputWritten = false;
};

// TMPDIR names a test's folder while this lives, and what it named before once it is restored or
// goes (also when an assertion ends the test early).
class ScopedTmpdir {
public:
    explicit ScopedTmpdir(const fs::path& folder) {
        const char* before = std::getenv("TMPDIR");
        m_had = before != nullptr;
        if (m_had)
            m_previous = before;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpdir() { Restore(); }
    ScopedTmpdir(const ScopedTmpdir&) = delete;
    ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

    void Restore() {
        if (m_restored)
            return;
        m_restored = true;
        if (m_had)
            setenv("TMPDIR", m_previous.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // What TMPDIR named before, empty when it was not set.
    const std::string& Previous() const { return m_previous; }

private:
    bool m_had = false;
    bool m_restored = false;
    std::string m_previous;
};

class PdfConversion : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder =
            ruviri::test::ProgramFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_folder);
    }

    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

    Result Convert(const std::string& input) const {
        Result result;
        const std::string output = PathOf("out.dxf");
        fs::remove(output);
        result.status =
            ruviri::pdfconv::ConvertFile(input, output, ruviri::pdfconv::kFormatDxf, 0, &result.message);
        result.outputWritten = fs::exists(output);
        if (result.status == 0) {
            std::string ignored;
            result.data = NestFacade::ExtractGeomItems(output, &ignored);
        }
        return result;
    }

    fs::path m_folder;
};

Rect2D BoxOf(const ImpData& data) {
    return data.GetAllGeomItems()->GetRectBox();
}

void ExpectBox(const Rect2D& box, double xMin, double yMin, double xMax, double yMax) {
    EXPECT_NEAR(box.GetXMin(), xMin, 0.01);
    EXPECT_NEAR(box.GetYMin(), yMin, 0.01);
    EXPECT_NEAR(box.GetXMax(), xMax, 0.01);
    EXPECT_NEAR(box.GetYMax(), yMax, 0.01);
}

// The horizontal line items of the drawing: (y, x min, x max).
struct Bar {
    double y;
    double xMin;
    double xMax;
};

std::vector<Bar> Bars(const ImpData& data) {
    std::vector<Bar> bars;
    const GeomItemListPtr items = data.GetAllGeomItems();
    for (const GeomItemPtr& item : *items) {
        const Point2D s = item->GetStartPoint();
        const Point2D e = item->GetEndPoint();
        if (item->GetType() == GeomItem::kLine && std::fabs(s.Y() - e.Y()) < 1e-6) {
            bars.push_back(Bar{s.Y(), std::min(s.X(), e.X()), std::max(s.X(), e.X())});
        }
    }
    return bars;
}

TEST_F(PdfConversion, FIsNotMirrored) {
    const std::string pdf = PathOf("f.pdf");
    ASSERT_TRUE(WritePdf(pdf.c_str(), "", 1, DrawF));
    const Result result = Convert(pdf);
    ASSERT_EQ(result.status, 0) << result.message;
    ASSERT_TRUE(result.data);
    // The stem and the top bar are one polyline of two lines, the middle bar a line of its own.
    EXPECT_EQ(result.data->GetImpLineArcItemList()->size(), 3u);
    EXPECT_TRUE(result.data->GetImpPolyDataList()->empty());
    ExpectBox(BoxOf(*result.data), 72 * kMm, 72 * kMm, 144 * kMm, 216 * kMm);
    // Upright: the long bar is at the top, both bars run right from the stem.
    const std::vector<Bar> bars = Bars(*result.data);
    ASSERT_EQ(bars.size(), 2u);
    const Bar& top = bars[0].y > bars[1].y ? bars[0] : bars[1];
    const Bar& middle = bars[0].y > bars[1].y ? bars[1] : bars[0];
    EXPECT_NEAR(top.y, 216 * kMm, 0.01);
    EXPECT_NEAR(top.xMin, 72 * kMm, 0.01);
    EXPECT_NEAR(top.xMax, 144 * kMm, 0.01);
    EXPECT_NEAR(middle.y, 144 * kMm, 0.01);
    EXPECT_NEAR(middle.xMax, 120 * kMm, 0.01);
    // Red as a COLORREF.
    for (const ImpLineArcItemPtr& item : *result.data->GetImpLineArcItemList()) {
        EXPECT_EQ(item->GetColor(), 0x000000FFu);
    }
}

TEST_F(PdfConversion, FilledAndStrokedOnceAndPagesSideBySide) {
    const std::string pdf = PathOf("pages.pdf");
    ASSERT_TRUE(WritePdf(pdf.c_str(), "", 2, DrawSquareAndCircle));
    const Result result = Convert(pdf);
    ASSERT_EQ(result.status, 0) << result.message;
    ASSERT_TRUE(result.data);
    const ImpPolyDataList& loops = *result.data->GetImpPolyDataList();
    ASSERT_EQ(loops.size(), 2u);
    // The square once, in its stroke colour (blue as a COLORREF).
    const ImpPolyData& square = *loops[0];
    EXPECT_EQ(square.size(), 4u);
    EXPECT_EQ(square.GetColor(), 0x00FF0000u);
    ExpectBox(square.GetRectBox(), 36 * kMm, 180 * kMm, 108 * kMm, 252 * kMm);
    // The second page begins 10 mm right of the first page's edge.
    const double offset = 288 * kMm + 10.0;
    const ImpPolyData& circle = *loops[1];
    const double cx = offset + 144 * kMm;
    const double cy = 144 * kMm;
    const double r = 72 * kMm;
    ExpectBox(circle.GetRectBox(), cx - r, cy - r, cx + r, cy + r);
    // Flattened within the tolerance: every vertex on the curve, every chord's middle within
    // 0.01 mm of it (four Beziers stay within 0.03 % of the radius of the true circle).
    const double bezierError = r * 0.0003;
    for (const GeomItemPtr& item : circle) {
        const Point2D s = item->GetStartPoint();
        const Point2D e = item->GetEndPoint();
        EXPECT_NEAR(std::hypot(s.X() - cx, s.Y() - cy), r, bezierError);
        const double mid = std::hypot((s.X() + e.X()) / 2 - cx, (s.Y() + e.Y()) / 2 - cy);
        EXPECT_LT(r - mid, ruviri::pdfconv::kChordTolerance + bezierError);
    }
    EXPECT_GT(circle.size(), 16u);
}

// Only what shows on the page comes in: cut to the clip path and to the page, the filled square
// as the outline of its visible part, taken once; the text is reported as left out.
TEST_F(PdfConversion, ClipPathsAndThePageCutTheDrawing) {
    const std::string pdf = PathOf("clipped.pdf");
    ASSERT_TRUE(WritePdf(pdf.c_str(), "", 1, DrawClipped));
    const Result result = Convert(pdf);
    ASSERT_EQ(result.status, 0) << result.message;
    ASSERT_TRUE(result.data);
    EXPECT_NE(result.message.find("text (2 characters)"), std::string::npos) << result.message;
    ExpectBox(BoxOf(*result.data), 72 * kMm, 72 * kMm, 288 * kMm, 268 * kMm);
    const ImpPolyDataList& loops = *result.data->GetImpPolyDataList();
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0]->size(), 4u);
    EXPECT_EQ(loops[0]->GetColor(), 0x00FF0000u);
    ExpectBox(loops[0]->GetRectBox(), 72 * kMm, 72 * kMm, 216 * kMm, 216 * kMm);
    std::vector<Bar> loose;
    for (const ImpLineArcItemPtr& item : *result.data->GetImpLineArcItemList()) {
        const Point2D a = item->GetGeomItem()->GetStartPoint();
        const Point2D b = item->GetGeomItem()->GetEndPoint();
        ASSERT_NEAR(a.Y(), b.Y(), 1e-6);
        loose.push_back(Bar{a.Y(), std::min(a.X(), b.X()), std::max(a.X(), b.X())});
    }
    ASSERT_EQ(loose.size(), 2u);
    std::sort(loose.begin(), loose.end(), [](const Bar& a, const Bar& b) { return a.y < b.y; });
    EXPECT_NEAR(loose[0].y, 144 * kMm, 0.01);
    EXPECT_NEAR(loose[0].xMin, 72 * kMm, 0.01);
    EXPECT_NEAR(loose[0].xMax, 216 * kMm, 0.01);
    EXPECT_NEAR(loose[1].y, 268 * kMm, 0.01);
    EXPECT_NEAR(loose[1].xMin, 144 * kMm, 0.01);
    EXPECT_NEAR(loose[1].xMax, 288 * kMm, 0.01);
    // A drawing that lies within the page and sets no clip has nothing to report.
    const std::string plain = PathOf("f.pdf");
    ASSERT_TRUE(WritePdf(plain.c_str(), "", 1, DrawF));
    EXPECT_EQ(Convert(plain).message, "");
}

TEST_F(PdfConversion, RefusalsWriteNothing) {
    const std::string encrypted = PathOf("locked.pdf");
    ASSERT_TRUE(
        WritePdf(encrypted.c_str(), "encrypt=aes-256,user-password=secret,owner-password=owner", 1, DrawF));
    const std::string empty = PathOf("empty.pdf");
    ASSERT_TRUE(WritePdf(empty.c_str(), "", 1, DrawNothing));
    const std::string broken = PathOf("broken.pdf");
    ruviri::test::WriteFileBytes(broken, "%PDF-1.4\n%broken\n");
    const std::string illustrator = PathOf("old.ai");
    ruviri::test::WriteFileBytes(illustrator, "not a drawing\n");
    struct Case {
        std::string path;
        std::string message;
    };
    const std::vector<Case> cases = {
        {encrypted, ruviri::pdfconv::kPasswordMessage},
        {empty, ruviri::pdfconv::kNoDrawingMessage},
        {broken, "the PDF file cannot be read"},
        {illustrator, ruviri::pdfconv::kNoDrawingMessage},
        {PathOf("missing.pdf"), "the PDF file cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result result = Convert(c.path);
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
        EXPECT_FALSE(result.outputWritten);
    }
}

TEST_F(PdfConversion, PostScriptAndEps) {
    // The same "F" in PostScript's own y-up space: top bar at y 216, middle bar at y 144.
    const std::string body =
        "newpath 72 72 moveto 72 216 lineto 144 216 lineto stroke\n"
        "newpath 72 144 moveto 120 144 lineto stroke\nshowpage\n";
    const std::string ps = PathOf("f.ps");
    ruviri::test::WriteFileBytes(ps, "%!PS-Adobe-3.0\n" + body);
    const std::string eps = PathOf("f.eps");
    ruviri::test::WriteFileBytes(eps, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 36 36 180 252\n" + body);
    struct Case {
        std::string path;
        double originX;  // the page's lower left corner in points
        double originY;
    };
    for (const Case& c : {Case{ps, 0, 0}, Case{eps, 36, 36}}) {
        SCOPED_TRACE(c.path);
        const Result result = Convert(c.path);
        ASSERT_EQ(result.status, 0) << result.message;
        ASSERT_TRUE(result.data);
        EXPECT_EQ(result.data->GetImpLineArcItemList()->size(), 3u);
        ExpectBox(BoxOf(*result.data), (72 - c.originX) * kMm, (72 - c.originY) * kMm,
                  (144 - c.originX) * kMm, (216 - c.originY) * kMm);
        const std::vector<Bar> bars = Bars(*result.data);
        ASSERT_EQ(bars.size(), 2u);
        const Bar& top = bars[0].y > bars[1].y ? bars[0] : bars[1];
        EXPECT_NEAR(top.xMax, (144 - c.originX) * kMm, 0.01);
    }
    const std::string bad = PathOf("bad.ps");
    ruviri::test::WriteFileBytes(bad, "%!PS\nthis_is_not_defined\n");
    const Result result = Convert(bad);
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.message.rfind("the PostScript file cannot be converted", 0), 0u) << result.message;
    EXPECT_FALSE(result.outputWritten);
}

// A drawing that tries to copy a file of the temporary folder into a new one there and to overwrite
// another file there: Ghostscript refuses each, the drawing is still converted, and the
// conversion's own folder is gone afterwards.
TEST_F(PdfConversion, PostScriptReachesNoFileOfTheTemporaryFolder) {
    const fs::path tmp = m_folder / "tmp";
    fs::create_directories(tmp);
    ScopedTmpdir tmpdir(tmp);
    const fs::path secret = tmp / "secret.txt";
    const fs::path copy = tmp / "copy.txt";
    const fs::path kept = tmp / "Parameters.ini";
    ruviri::test::WriteFileBytes(secret, "the secret\n");
    ruviri::test::WriteFileBytes(kept, "[Kept]\n");
    const std::string ps = PathOf("reach.ps");
    // Each attempt in "stopped", so that a refused one does not end the program before its drawing.
    const auto name = [](const fs::path& path) { return "(" + path.string() + ")"; };
    std::string program = "%!PS\n";
    program += "{ " + name(secret) + " (r) file dup 100 string readstring pop exch closefile\n";
    program += "  " + name(copy) + " (w) file dup 3 -1 roll writestring closefile } stopped pop clear\n";
    program += "{ " + name(kept) + " (w) file dup (overwritten) writestring closefile } stopped pop clear\n";
    program +=
        "{ " + name(tmp / "new.txt") + " (w) file dup (new) writestring closefile } stopped pop clear\n";
    program += "newpath 72 72 moveto 144 72 lineto stroke showpage\n";
    ruviri::test::WriteFileBytes(ps, program);
    const Result result = Convert(ps);
    tmpdir.Restore();
    ASSERT_EQ(result.status, 0) << result.message;
    ASSERT_TRUE(result.data);
    EXPECT_EQ(result.data->GetImpLineArcItemList()->size(), 1u);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(tmp / "new.txt"));
    EXPECT_EQ(ruviri::test::ReadFileBytes(kept), "[Kept]\n");
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Parameters.ini", "secret.txt"}));
    // The process's temporary folder is its own again.
    EXPECT_EQ(fs::temp_directory_path(), fs::path(tmpdir.Previous().empty() ? "/tmp" : tmpdir.Previous()));
}

TEST_F(PdfConversion, BadInputs) {
    const std::string sample = PathOf("sample.pdf");
    ASSERT_TRUE(WritePdf(sample.c_str(), "compress=no", 2, DrawSquareAndCircle));
    auto cases = ruviri::test::StandardBadInputs<Result>(ruviri::test::ReadFileBytes(sample), "", {});
    const std::string input = PathOf("bad.pdf");
    ruviri::test::RunBadInputs<Result>(cases, [&](const std::string& bytes) {
        ruviri::test::WriteFileBytes(input, bytes);
        Result result = Convert(input);
        // Either a drawing that the kernel reads or a reason, and nothing written on a refusal.
        if (result.status == 0) {
            EXPECT_TRUE(result.data);
        } else {
            EXPECT_FALSE(result.message.empty());
            EXPECT_FALSE(result.outputWritten);
        }
        return result;
    });
}

std::vector<std::string> Environment() {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
        variables.emplace_back(*entry);
    return variables;
}

// No child process of the test is left, running or ended.
bool NoChildLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// PostScript runs in a child with its own temporary folder: the program's environment is the same
// all through a conversion and after it. A program that never ends is given up after the time
// limit, its child killed and its folder removed, and the next PostScript file converts at once.
TEST_F(PdfConversion, PostScriptRunsApartAndAnEndlessOneLeavesNothingBehind) {
    const fs::path tmp = m_folder / "tmp";
    fs::create_directories(tmp);
    const ScopedTmpdir tmpdir(tmp);
    const std::vector<std::string> environment = Environment();
    ruviri::pdfconv::SetPostScriptTimeLimit(std::chrono::milliseconds(1000));
    const std::string loop = PathOf("loop.ps");
    ruviri::test::WriteFileBytes(loop, "%!PS\n{} loop\n");
    const std::string ps = PathOf("f.ps");
    ruviri::test::WriteFileBytes(ps, "%!PS\nnewpath 72 72 moveto 144 72 lineto stroke showpage\n");

    for (const std::string& input : {loop, ps}) {
        SCOPED_TRACE(input);
        std::atomic<bool> done{false};
        Result result;
        const auto start = std::chrono::steady_clock::now();
        std::thread conversion([&] {
            result = Convert(input);
            done = true;
        });
        int changed = 0;
        while (!done) {
            changed += Environment() != environment;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        conversion.join();
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(Environment(), environment);
        EXPECT_TRUE(NoChildLeft());
        EXPECT_TRUE(fs::is_empty(tmp));
        if (input == loop) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
            EXPECT_NE(result.status, 0);
            EXPECT_EQ(result.message, "the PostScript file did not finish within 1 s");
            EXPECT_FALSE(result.outputWritten);
        } else {
            ASSERT_EQ(result.status, 0) << result.message;
            ASSERT_TRUE(result.data);
            EXPECT_EQ(result.data->GetImpLineArcItemList()->size(), 1u);
        }
    }
    ruviri::pdfconv::SetPostScriptTimeLimit(std::chrono::seconds(60));
}

}  // namespace
