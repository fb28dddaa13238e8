// The document's image branch: the recognition pass of the image-processing dialog, the commit of
// traced curves into a real document, the image-processing rules and the named parameter sets.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "app/document/ImagePreviewLink.h"
#include "app/document/RuviRIDoc.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/IniFile.h"
#include "tests/vision/SkeletonTestSupport.h"
#include "tests/vision/TestProgramFolder.h"
#include "vision/recognition/ImageProcessRules.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/ProcessParaSets.h"

namespace {

// A dialog that hands the pass a picture and records what comes back.
class FakePreview : public CImagePreviewLink {
public:
    cv::Mat image;
    double ratio = 1.0;
    PictureRecognitionParameters para;
    CImageTrace tracer;
    std::atomic<bool> busy{false};
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    std::atomic<int> starts{0};
    std::atomic<int> ends{0};
    std::atomic<int> shown{0};
    double shownScale = 0.0;
    std::size_t shownCount = 0;
    std::chrono::milliseconds hold{0};

    bool IsBusy() const override { return busy; }
    bool TryBeginBusy() override { return !busy.exchange(true); }
    void EndBusy() override { busy = false; }
    cv::Mat GetPreviewImage() const override { return image.clone(); }
    double GetClarityRatio() const override { return ratio; }
    CImageTrace* GetImageTrace() override { return &tracer; }
    PictureRecognitionParameters GetRecognitionPara() const override { return para; }
    void ShowTracedPolylines(const std::vector<CPolyline*>& polylines, double scale) override {
        if (++running > 1) {
            ++overlap;
        }
        std::this_thread::sleep_for(hold);
        shownScale = scale;
        shownCount = polylines.size();
        ++shown;
        --running;
    }
    void PostBusyStart() override { ++starts; }
    void PostBusyEnd() override { ++ends; }
};

cv::Mat Drawing() {
    cv::Mat image(200, 300, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::rectangle(image, cv::Point(50, 50), cv::Point(150, 150), cv::Scalar(0, 0, 0), cv::FILLED);
    cv::circle(image, cv::Point(230, 100), 40, cv::Scalar(0, 0, 0), cv::FILLED);
    return image;
}

PictureRecognitionParameters TraceablePara(const cv::Mat& image) {
    PictureRecognitionParameters para;
    para.m_thread_value = 128;
    para.m_dCrop_Left = 0;
    para.m_dCrop_top = image.rows;
    para.m_dCrop_width = image.cols;
    para.m_dCrop_height = image.rows;
    para.m_dBezierSample = 50;
    para.m_dSmoothPara = 50;
    return para;
}

struct OpenFlag {
    OpenFlag() { g_bImageProcessOpen = true; }
    ~OpenFlag() { g_bImageProcessOpen = false; }
};

}  // namespace

TEST(ImageProcessRulesTest, BlurResolutionClarityAndExportPaths) {
    for (const auto& [blur, kernel] : {std::pair{0, 1}, {4, 5}, {-3, 1}, {-4, 1}, {5, 5}, {1, 1}}) {
        EXPECT_EQ(PreviewBlurSize(blur), kernel) << blur;
    }
    EXPECT_EQ(PictureDpi(0), 300);
    EXPECT_EQ(PictureDpi(600), 600);
    EXPECT_DOUBLE_EQ(ContourOutputScale(0, 50), 25.4 / 300 / 0.5);
    EXPECT_DOUBLE_EQ(ContourOutputScale(600, 100), 25.4 / 600);
    EXPECT_EQ(SnapClarity(80, 50), 50);
    EXPECT_EQ(SnapClarity(30, 50), 30);
    EXPECT_EQ(SnapClarity(0, 50), 1);
    EXPECT_EQ(ExportImagePath("/tmp/out"), "/tmp/out.jpg");
    EXPECT_EQ(ExportImagePath("/tmp/out.jpg"), "/tmp/out.jpg");
    EXPECT_EQ(ExportImagePath("/tmp/a.b/out"), "/tmp/a.b/out.jpg");
    EXPECT_EQ(ExportDxfPath("/tmp/out.jpg"), "/tmp/out.dxf");
}

TEST(RecognitionPassTest, TracesThePictureScaledBackAndPostsBusyMessages) {
    CRuviRIDoc doc;
    FakePreview dialog;
    dialog.image = Drawing();
    dialog.para = TraceablePara(dialog.image);
    dialog.ratio = 0.5;  // clarity 50 of 100: traced at half size, shown at 2
    dialog.para.m_dCrop_top = dialog.image.rows / 2;
    dialog.para.m_dCrop_height = dialog.image.rows / 2;
    dialog.para.m_dCrop_width = dialog.image.cols / 2;
    doc.m_pImageProcessDlg = &dialog;

    // Not open: nothing.
    doc.RecognizeCameraImage();
    EXPECT_EQ(dialog.starts, 0);

    OpenFlag open;
    doc.RecognizeCameraImage();
    EXPECT_EQ(dialog.starts, 1);
    EXPECT_EQ(dialog.ends, 1);
    EXPECT_FALSE(dialog.busy);
    EXPECT_DOUBLE_EQ(dialog.shownScale, 2.0);
    EXPECT_GE(dialog.shownCount, 2u);

    // Busy: dropped.
    dialog.busy = true;
    doc.RecognizeCameraImage();
    EXPECT_EQ(dialog.starts, 1);
    dialog.busy = false;

    // An empty picture leaves the dialog idle and posts nothing.
    dialog.image = cv::Mat();
    doc.RecognizeCameraImage();
    EXPECT_EQ(dialog.starts, 1);
    EXPECT_FALSE(dialog.busy);
    doc.m_pImageProcessDlg = nullptr;
}

TEST(RecognitionPassTest, TwoQuickPreviewsNeverRunAtOnce) {
    CRuviRIDoc doc;
    FakePreview dialog;
    dialog.image = Drawing();
    dialog.para = TraceablePara(dialog.image);
    dialog.hold = std::chrono::milliseconds(50);
    doc.m_pImageProcessDlg = &dialog;
    OpenFlag open;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] { doc.RecognizeCameraImage(); });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    EXPECT_EQ(dialog.overlap, 0);
    EXPECT_GE(dialog.shown, 1);
    EXPECT_EQ(dialog.starts, dialog.ends);
    doc.m_pImageProcessDlg = nullptr;
}

TEST(RecognitionPassTest, ContourOutputPutsTheTracedCurvesIntoTheDocument) {
    CRuviRIDoc doc;
    doc.m_arrCurves.Add(new CCompoundCurve);  // the previous job goes
    const cv::Mat image = Drawing();
    const PictureRecognitionParameters para = TraceablePara(image);
    CImageTrace tracer(&doc);
    tracer.m_pTraceDocument = doc.GetTraceLink();
    tracer.TraceImage(&para, &image);
    ASSERT_EQ(tracer.GetPolylines().size(), 2u);
    const double scale = ContourOutputScale(0, 100);
    tracer.AddCurvesToDocument(scale);
    ASSERT_EQ(doc.m_arrCurves.GetSize(), 2);
    EXPECT_TRUE(tracer.GetPolylines().empty());
    EXPECT_EQ(g_bImporting, 0);
    ASSERT_EQ(doc.m_arrPages.size(), 1u);
    EXPECT_EQ(doc.m_arrPages[0]->GetCount(), 2);
    // The square (101 px) and the circle (81 px across), in millimetres at 300 dpi.
    std::vector<double> widths;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        const CBox3D box = doc.m_arrCurves[i]->GetBoundingRect(true);
        widths.push_back(box.GetWidth());
        EXPECT_NEAR(box.GetWidth(), box.GetHeight(), 0.25);
        EXPECT_EQ(doc.m_arrCurves[i]->m_bUsed, 0);
    }
    std::sort(widths.begin(), widths.end());
    EXPECT_NEAR(widths[0], 81 * scale, 0.25);
    EXPECT_NEAR(widths[1], 101 * scale, 0.25);
    EXPECT_NEAR(doc.m_dMaxX - doc.m_dMinX, (270 - 50 + 1) * scale, 0.3);
}

TEST(RecognitionPassTest, OpenImageFileTakesPicturesOnly) {
    CRuviRIDoc doc;
    std::vector<std::string> shown;
    g_pfnShowImageProcess = [&](CRuviRIDoc&, const CString& path) {
        shown.push_back(path.GetString());
        return true;
    };
    EXPECT_TRUE(doc.OpenImageFile(CString("/tmp/a.JPG")));
    EXPECT_TRUE(doc.OpenImageFile(CString("/tmp/a.tif")));
    EXPECT_TRUE(doc.OpenImageFile(CString("/tmp/a.png")));
    EXPECT_TRUE(doc.OpenImageFile(CString("/tmp/a.bmp")));
    EXPECT_FALSE(doc.OpenImageFile(CString("/tmp/a.dxf")));
    EXPECT_FALSE(doc.OpenImageFile(CString("/tmp/jpg")));
    EXPECT_EQ(shown.size(), 4u);
    // The open command's image branch.
    EXPECT_TRUE(doc.OnOpenDocument("/tmp/picture.PNG"));
    EXPECT_EQ(shown.back(), "/tmp/picture.PNG");
    g_pfnShowImageProcess = nullptr;
    EXPECT_FALSE(doc.OpenImageFile(CString("/tmp/a.jpg")));
}

namespace {

// A fresh program folder for the parameter sets.
class ProcessParaSetsTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = m_home.Enter("para_sets_"); }
    void TearDown() override { m_home.Leave(); }
    vision_test::TestProgramFolder m_home;
    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(ProcessParaSetsTest, SavedSetsAreListedLoadedAndDeleted) {
    EXPECT_TRUE(ListProcessParaSetNames().empty());
    PictureRecognitionParameters a;
    a.m_thread_value = 77;
    a.m_iImageBlur = 3;
    PictureRecognitionParameters b;
    b.m_thread_value = 201;
    ASSERT_TRUE(SaveProcessParaSet("alpha", Drawing(), a));
    ASSERT_TRUE(SaveProcessParaSet("beta", cv::Mat(), b));
    EXPECT_EQ(ListProcessParaSetNames(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Files/ProcessPara/alpha/alpha.jpg"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Files/ProcessPara/beta/beta.jpg"));

    PictureRecognitionParameters loaded;
    LoadProcessParaSet("alpha", loaded);
    EXPECT_EQ(loaded.m_thread_value, 77);
    EXPECT_EQ(loaded.m_iImageBlur, 3);
    LoadProcessParaSet("beta", loaded);
    EXPECT_EQ(loaded.m_thread_value, 201);

    // A missing set keeps the caller's values, with the threshold of an unmarked file.
    PictureRecognitionParameters kept = a;
    kept.m_iFileWriteOKVar = kFileWriteOkMarker;
    LoadProcessParaSet("gamma", kept);
    EXPECT_EQ(kept.m_iImageBlur, 3);
    EXPECT_EQ(kept.m_thread_value, 100);

    EXPECT_TRUE(DeleteProcessParaSet("alpha"));
    EXPECT_TRUE(DeleteProcessParaSet("beta"));
    EXPECT_TRUE(ListProcessParaSetNames().empty());
}

TEST_F(ProcessParaSetsTest, AFileWithoutTheMarkerOrWithGarbageComesBackWithThreshold100) {
    std::filesystem::create_directories(m_folder / "Files/ProcessPara/other");
    {
        std::ofstream out(m_folder / "Files/ProcessPara/other/other.para");
        out << "[PictureRecognition]\nm_thread_value=42\nm_iImageBlur=7\n";
    }
    PictureRecognitionParameters para;
    LoadProcessParaSet("other", para);
    EXPECT_EQ(para.m_iImageBlur, 7);
    EXPECT_EQ(para.m_thread_value, 100);

    std::filesystem::create_directories(m_folder / "Files/ProcessPara/junk");
    {
        std::ofstream out(m_folder / "Files/ProcessPara/junk/junk.para", std::ios::binary);
        out << "\x01\x02[PictureRecognition\nm_thread_value=abc\n=\n\xff\xfe garbage";
    }
    PictureRecognitionParameters junk;
    junk.m_iImageBlur = 9;
    LoadProcessParaSet("junk", junk);
    EXPECT_EQ(junk.m_thread_value, 100);
}

TEST_F(ProcessParaSetsTest, UnsafeNamesAreRefusedAndNothingIsWritten) {
    PictureRecognitionParameters para;
    for (const std::string name : {"", "N/A", "../up", "a/b", "a\\b", "..", ".", "x..y"}) {
        EXPECT_FALSE(IsValidProcessParaSetName(name)) << name;
        EXPECT_FALSE(ProcessParaSetNameError(name).empty()) << name;
        EXPECT_FALSE(SaveProcessParaSet(name, Drawing(), para)) << name;
        EXPECT_FALSE(DeleteProcessParaSet(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Files/ProcessPara"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Files/up"));
    EXPECT_TRUE(IsValidProcessParaSetName("花样 1"));
}

// Time of a large line drawing through skeleton tracing and the contour output into a document:
// printed, not checked (the machine is shared).
TEST(RecognitionPassTest, LargeDrawingContourOutputTiming) {
    cv::Mat image(3000, 4000, CV_8UC3, cv::Scalar(255, 255, 255));
    for (int i = 0; i < 12; ++i) {
        cv::rectangle(image, cv::Point(100 + 300 * i, 100), cv::Point(300 + 300 * i, 2800),
                      cv::Scalar(0, 0, 0), 5);
        cv::circle(image, cv::Point(200 + 300 * i, 1500), 80, cv::Scalar(0, 0, 0), 5);
    }
    PictureRecognitionParameters para = TraceablePara(image);
    CRuviRIDoc doc;
    CImageTrace tracer(&doc);
    tracer.m_pTraceDocument = doc.GetTraceLink();
    const auto t0 = std::chrono::steady_clock::now();
    tracer.TraceSkeleton(image, para);
    const auto t1 = std::chrono::steady_clock::now();
    const std::size_t traced = tracer.GetPolylines().size();
    tracer.AddCurvesToDocument(25.4 / 300);
    const auto t2 = std::chrono::steady_clock::now();
    EXPECT_EQ(static_cast<std::size_t>(doc.m_arrCurves.GetSize()), traced);
    const auto ms = [](auto d) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    std::printf("4000 x 3000: TraceSkeleton %lld ms, contour output %lld ms (%zu curves)\n", ms(t1 - t0),
                ms(t2 - t1), traced);
}
