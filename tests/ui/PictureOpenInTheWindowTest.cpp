// A picture opened through File > Open in the program's main window, as the operator traces it:
// the image-processing window comes up over the view with its captions, its contour extraction
// previews the traced outlines over the picture, and its contour output puts them into the job.
// Screenshots of the window and of the job go beside the test results.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/document/RuviRIDoc.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "view/StaticGL.h"
#include "dialogs/vision/recognition/DlgImageProcess.h"

namespace {

using PictureOpenInTheWindow = road_test::MainWindowShellFixture;
namespace fs = std::filesystem;

constexpr int kExtractText = 1926;
constexpr int kOutputText = 440;

QPushButton* ButtonOf(CDlgImageProcess& dialog, int text) {
    const QString caption = QString::fromUtf8(GetLangText(text).GetString());
    for (QPushButton* button : dialog.m_buttons)
        if (button->text() == caption)
            return button;
    return nullptr;
}

TEST_F(PictureOpenInTheWindow, ATracedPictureBecomesCurvesOfTheJob) {
    InstallProgramWindows();
    Start(1);
    // Two dark squares on white, 300 x 200 pixels.
    cv::Mat picture(200, 300, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::rectangle(picture, cv::Rect(40, 50, 80, 80), cv::Scalar(0, 0, 0), cv::FILLED);
    cv::rectangle(picture, cv::Rect(170, 40, 100, 100), cv::Scalar(0, 0, 0), cv::FILLED);
    const fs::path path = fs::temp_directory_path() / "ruviri-picture-open.png";
    ASSERT_TRUE(cv::imwrite(path.string(), picture));
    m_chosen.push_back(path.string());
    const INT_PTR before = Document().m_arrCurves.GetSize();

    bool opened = false;
    std::size_t previewed = 0;
    QString caption;
    WhenModalUp<CDlgImageProcess>([&](CDlgImageProcess& dialog) {
        opened = true;
        caption = dialog.windowTitle();
        QPushButton* extract = ButtonOf(dialog, kExtractText);
        QPushButton* output = ButtonOf(dialog, kOutputText);
        if (extract == nullptr || output == nullptr) {
            ADD_FAILURE() << "the extraction and output buttons are not captioned as they should be";
            dialog.reject();
            return;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.m_pView->m_matImage.empty(); }, 5000));
        extract->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.m_pView->m_shapes.empty(); }, 20000));
        dialog.WaitForPreviews();
        previewed = dialog.m_pView->m_shapes.size();
        QTest::qWait(100);
        ScreenShot("image_process_in_window_en");
        output->click();
    });
    Document().OnFileOpen();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
    fs::remove(path);
    EXPECT_TRUE(opened);
    EXPECT_EQ(caption, QString::fromUtf8(GetLangText(905).GetString()));
    EXPECT_EQ(previewed, 2u);
    EXPECT_EQ(Document().m_arrCurves.GetSize() - before, 2);
    QTest::qWait(100);
    ScreenShot("picture_curves_in_window_en");
}

}  // namespace
