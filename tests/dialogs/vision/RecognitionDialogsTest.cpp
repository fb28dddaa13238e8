// The windows of image recognition: the parameter set selection and the image-processing dialog,
// in a fresh program folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <set>

#include <tuple>
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/LangQ.h"
#include "dialogs/vision/recognition/DlgImageProParaSelect.h"
#include "dialogs/vision/recognition/DlgImageProcess.h"
#include "dialogs/vision/recognition/DlgImageProcessPara.h"
#include "dialogs/vision/recognition/DlgImageProcessSkeleton.h"
#include "dialogs/vision/recognition/ImageProcessInstall.h"
#include "dialogs/vision/recognition/RecognitionParaDialogs.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/MachineParameters.h"
#include "platform/mfc/MessageBox.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/ProgramCardScope.h"
#include "tests/vision/SkeletonTestSupport.h"
#include "tests/vision/TestProgramFolder.h"
#include "view/StaticGL.h"
#include "vision/recognition/ImageProcessRules.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/ProcessParaSets.h"

namespace {

// Fixture for the recognition windows. Each test runs in a fresh program folder, and message boxes
// are answered with IDOK and their texts collected, so nothing waits for an operator. The tests
// build a dialog, often around a CImageTrace and a document, set its controls and members
// directly, call its methods and then check the dialog, the document and the files written.
// Globals such as hooks, the display unit and the language table are shared by the whole program,
// so a test that changes one puts it back itself.
class RecognitionDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_home.Enter("recognition_dialogs_");
        // The handler captures this, so it may stay installed only while the fixture lives. The
        // one it replaces is kept for TearDown.
        m_previousBox = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            // A null text is stored as an empty string, so the number of entries still equals the
            // number of boxes raised.
            m_messages.emplace_back(text != nullptr ? text : "");
            return IDOK;
        });
    }
    void TearDown() override {
        ruviri::SetMessageBoxHandler(m_previousBox);
        m_home.Leave();
    }
    // Runs the event loop for the given time instead of sleeping, so timers, repaints and queued
    // signals are handled meanwhile. A slow handler can make it last longer than ms.
    static void Wait(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    // Puts a picture into the test's folder and returns its full path. The extension of the name
    // chooses the file format.
    std::string Write(const std::string& name, const cv::Mat& image) {
        const std::string path = (m_folder / name).string();
        cv::imwrite(path, image);
        return path;
    }
    // Two separate black shapes on white, 300 wide and 200 high. Both ends of a drawn shape count,
    // so the square from 50 to 150 is 101 pixels wide and the disc of radius 40 is 81. The width
    // checks of the contour output rest on these two numbers.
    static cv::Mat Drawing() {
        cv::Mat image(200, 300, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::rectangle(image, cv::Point(50, 50), cv::Point(150, 150), cv::Scalar(0, 0, 0), cv::FILLED);
        cv::circle(image, cv::Point(230, 100), 40, cv::Scalar(0, 0, 0), cv::FILLED);
        return image;
    }
    // Every label, button and check box shows its whole text.
    static void ExpectTextsFit(QWidget& dialog) {
        // The dialog must be shown and its events handled first: before that its children are not
        // visible and would be skipped, and their widths are not yet those of the layout.
        dialog.show();
        QApplication::processEvents();
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                    << label->text().toStdString();
            }
        }
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->isVisible() && !button->text().isEmpty()) {
                EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
                    << button->text().toStdString();
            }
        }
    }
    // The page lengths that "Add points" offers (those of the card the dialog works on); the
    // question is answered with nothing.
    static std::vector<std::string> OfferedPageLengths(CDlgImageProcess& dialog) {
        std::vector<std::string> offered;
        // Takes the place of the question to the operator: it notes the preset text and returns an
        // empty optional, which stands for no answer.
        dialog.m_askText = [&offered](const CString&, const CString& preset) {
            offered.emplace_back(preset.GetString());
            return std::optional<std::string>{};
        };
        // The caption comes from the same language lookup with the same fallback, so the button is
        // found whichever language table is loaded.
        const QString caption = LangQ(1254, "加点");
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == caption) {
                button->click();
            }
        }
        // The function holds a reference to the local list, so it must not stay in the dialog
        // after this method returns.
        dialog.m_askText = nullptr;
        return offered;
    }
    // Saves a picture of the window only when RUVIRI_SCREENSHOT_DIR is set and not empty.
    // Otherwise it does nothing and does not even show the dialog.
    void Shot(QWidget& dialog, const char* name) {
        const char* dir = std::getenv("RUVIRI_SCREENSHOT_DIR");
        if (dir != nullptr && *dir) {
            dialog.show();
            QApplication::processEvents();
            dialog.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
        }
    }

    vision_test::TestProgramFolder m_home;
    std::filesystem::path m_folder;
    // The card the image-processing dialog is opened with.
    CNewMotionCard m_card;
    // The handler that was active before SetUp, installed again by TearDown.
    ruviri::MessageBoxHandler m_previousBox;
    // Texts of the message boxes raised so far, in order. A test clears the list before a step
    // whose messages it counts.
    std::vector<std::string> m_messages;
};

}  // namespace

// The two sets differ in picture width (60 and 90) and threshold (61 and 162), so either value
// tells which set the dialog is working with.
TEST_F(RecognitionDialogsTest, SetSelectionListsDrawsLoadsAndDeletes) {
    PictureRecognitionParameters a;
    a.m_thread_value = 61;
    PictureRecognitionParameters b;
    b.m_thread_value = 162;
    // cv::Mat takes rows before columns: 40 rows and 60 columns make a picture 60 wide.
    ASSERT_TRUE(SaveProcessParaSet("first", cv::Mat(40, 60, CV_8UC3, cv::Scalar(0, 0, 255)), a));
    ASSERT_TRUE(SaveProcessParaSet("second", cv::Mat(30, 90, CV_8UC3, cv::Scalar(255, 0, 0)), b));

    PictureRecognitionParameters caller;
    // A value the test can recognise later, when no set is left and the caller's parameters must
    // come back.
    caller.m_iImageBlur = 5;
    {
        CDlgImageProParaSelect dialog(caller);
        ASSERT_EQ(dialog.m_pList->count(), 2);
        EXPECT_EQ(dialog.m_pList->itemText(0), "first");
        EXPECT_EQ(dialog.m_pList->itemText(1), "second");
        EXPECT_EQ(dialog.m_shownPicture.width(), 60);
        ExpectTextsFit(dialog);
        Shot(dialog, "parameter_set_selection");
        // The picture follows the selection by a timer, so the new width can be checked only after
        // the event loop has run for a while.
        dialog.m_pList->setCurrentIndex(1);
        Wait(120);  // within one timer period and a little
        EXPECT_EQ(dialog.m_shownPicture.width(), 90);
        EXPECT_FALSE(dialog.m_pPicture->pixmap().isNull());

        // A typed name is loaded by OK.
        dialog.m_pList->setCurrentIndex(1);
        // The text says "first" while the second entry was the one selected. Getting 61 and not
        // 162 shows that the typed name decides.
        dialog.m_pList->setEditText("first");
        dialog.OnOK();
        EXPECT_EQ(dialog.GetPara().m_thread_value, 61);
    }
    {
        CDlgImageProParaSelect dialog(caller);
        dialog.m_pList->setCurrentIndex(0);
        dialog.OnDelete();
        ASSERT_EQ(dialog.m_pList->count(), 1);
        // No new selection is made before this call: after the first deletion the remaining set
        // must be the current one. Deleting the last set must also clear the picture.
        dialog.OnDelete();
        EXPECT_EQ(dialog.m_pList->count(), 0);
        EXPECT_TRUE(dialog.m_shownPicture.isNull());
        EXPECT_TRUE(dialog.m_pPicture->pixmap().isNull());
        EXPECT_TRUE(ListProcessParaSetNames().empty());
        // OK with no set: the caller's values, threshold 100.
        dialog.OnOK();
        EXPECT_EQ(dialog.GetPara().m_iImageBlur, 5);
        EXPECT_EQ(dialog.GetPara().m_thread_value, 100);
    }
}

// Walks one dialog through loading, clarity, previews, export and contour output. The order
// matters, since the later steps work on the shapes the previews left in the view.
TEST_F(RecognitionDialogsTest, ImageProcessingPreviewsOutputsAndExports) {
    CRuviRIDoc doc;
    CImageTrace tracer(&doc);
    tracer.m_pTraceDocument = doc.GetTraceLink();
    // The path is set before the trace is handed to the dialog, because the preview image is
    // expected as soon as SetImageTrace returns.
    tracer.SetImagePath(CString(Write("drawing.png", Drawing()).c_str()));
    CDlgImageProcess dialog(&doc, m_card);
    dialog.SetImageTrace(&tracer);
    ASSERT_FALSE(dialog.GetPreviewImage().empty());
    // No parameter file yet: threshold 100, resolution 0 (300 dpi).
    EXPECT_EQ(dialog.m_para.m_thread_value, 100);
    EXPECT_EQ(dialog.m_para.m_pixel_mm_ratio, 0);
    // The region covers the whole 300 x 200 drawing, so both shapes lie inside it.
    dialog.m_pView->m_rcRegion = CRect(0, 0, 300, 200);
    dialog.m_pSample->setText("50");
    dialog.m_pSmooth->setText("50");

    // Held at half its file resolution.
    dialog.m_pView->SetImageScale(0.5);
    dialog.OnImageLoaded();
    EXPECT_EQ(dialog.m_nClarity, 50);
    EXPECT_EQ(dialog.m_nClarityMax, 50);
    dialog.m_pClarity->setValue(80);
    dialog.OnClarityReleased();
    EXPECT_EQ(dialog.m_nClarity, 50);
    EXPECT_EQ(dialog.m_pClarity->value(), 50);

    int starts = 0;
    int ends = 0;
    QObject::connect(&dialog, &CDlgImageProcess::BusyStarted, [&] { ++starts; });
    QObject::connect(&dialog, &CDlgImageProcess::BusyEnded, [&] { ++ends; });
    // The global flag is raised by hand because the dialog is never opened through the hook. It
    // stays up until the contour output is done and is lowered so that later tests do not inherit
    // it.
    g_bImageProcessOpen = true;
    ASSERT_TRUE(dialog.ExtractContour());
    ASSERT_TRUE(dialog.ExtractContour());  // a second quick one is dropped or runs after
    dialog.WaitForPreviews();
    // Waiting for the previews is not enough for the counters: the event loop is run too, so that
    // signals still queued arrive before starts and ends are compared.
    Wait(20);
    // Two calls may give one run or two, so only the lower bound is fixed. What must hold is that
    // each start has its end.
    EXPECT_GE(starts, 1);
    EXPECT_EQ(starts, ends);
    EXPECT_EQ(dialog.m_pView->m_shapes.size(), 2u);
    // Previews one after the other leave no pile of finished threads behind.
    for (int k = 0; k < 5; ++k) {
        // The count before the call is the reference: the loop runs until one more end has arrived
        // or about 5 s have passed, and the check then demands exactly one more.
        const int ended = ends;
        ASSERT_TRUE(dialog.ExtractContour());
        for (int waited = 0; ends == ended && waited < 5000; waited += 5) {
            Wait(5);
        }
        EXPECT_EQ(ends, ended + 1) << k;
    }
    // Five previews have just finished one by one, so a count above two would mean that ended
    // threads are being kept.
    EXPECT_LE(dialog.GetPreviewThreadCount(), 2u);
    dialog.WaitForPreviews();
    Wait(20);
    EXPECT_EQ(dialog.m_pView->m_shapes.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "KRVParameters/PictureRecognitionPara.ini"));
    ExpectTextsFit(dialog);
    Shot(dialog, "image_processing");

    // The export: a picture and the DXF beside it.
    std::string dxfWritten;
    const auto documentDxf = g_pfnExportDocumentDxf;
    // A recorder replaces the document's DXF export, so no DXF is written here and only the chosen
    // path is checked. The earlier function goes back once the export is checked.
    g_pfnExportDocumentDxf = [&](CRuviRIDoc&, const std::string& path) {
        dxfWritten = path;
        return true;
    };
    // The name is given without an extension: the export adds .jpg for the picture and .dxf for
    // the curves.
    ASSERT_TRUE(dialog.Export((m_folder / "out").string()));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "out.jpg"));
    EXPECT_EQ(dxfWritten, (m_folder / "out.dxf").string());
    const cv::Mat exported = cv::imread((m_folder / "out.jpg").string());
    // 300 pixels at 300 dpi are one inch, and one inch at 96 dpi is 96 pixels.
    EXPECT_EQ(exported.cols, static_cast<int>(300 * 96.0 / 300));
    g_pfnExportDocumentDxf = documentDxf;
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 0);  // the export empties the document again

    // Contour output: the two traced outlines at 25.4 / 300 / 0.5 mm per view pixel. (Shown, the
    // view has loaded the file itself at full size meanwhile: it is held at half size again.)
    Wait(20);
    dialog.m_pView->SetImageScale(0.5);
    dialog.OnImageLoaded();
    dialog.ContourOutput();
    g_bImageProcessOpen = false;
    ASSERT_EQ(doc.m_arrCurves.GetSize(), 2);
    // 25.4 / 300 is about 0.0847 mm per pixel, and the half-size view doubles it to about 0.1693
    // mm. The disc then measures 81 x 0.1693 = 13.7 mm and the square 101 x 0.1693 = 17.1 mm. The
    // tolerance of 0.5 mm is about three pixels.
    const double scale = 25.4 / 300 / 0.5;
    std::vector<double> widths;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        widths.push_back(doc.m_arrCurves[i]->GetBoundingRect(true).GetWidth());
    }
    // Sorted by width, so the checks do not depend on the order in which the outlines were traced.
    std::sort(widths.begin(), widths.end());
    EXPECT_NEAR(widths[0], 81 * scale, 0.5);
    EXPECT_NEAR(widths[1], 101 * scale, 0.5);
    // ContourOutput also closes the dialog with Accepted, without a separate OK.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(RecognitionDialogsTest, SaveToLibraryRefusesUnsafeNamesAndOpensSets) {
    CRuviRIDoc doc;
    CDlgImageProcess dialog(&doc, m_card);
    // Covers an empty name, a step to the parent folder and both kinds of path separator. "N/A"
    // falls under the same rule because of its slash. Each refusal must show exactly one message.
    for (const std::string name : {"", "N/A", "../x", "a/b", "a\\b", ".."}) {
        m_messages.clear();
        EXPECT_FALSE(dialog.SaveToLibrary(name)) << name;
        EXPECT_EQ(m_messages.size(), 1u) << name;
    }
    // The sets live below Files, so its absence shows that the refused names created nothing, not
    // even a folder.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Files"));
    dialog.m_pSmooth->setText("33");
    ASSERT_TRUE(dialog.SaveToLibrary("mine"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Files/ProcessPara/mine/mine.para"));
    // Read back through the loader and not from the dialog, which proves that the value typed into
    // the edit reached the stored set.
    PictureRecognitionParameters loaded;
    LoadProcessParaSet("mine", loaded);
    EXPECT_DOUBLE_EQ(loaded.m_dSmoothPara, 33);

    // A negative mark spacing shows text 703 and places nothing.
    CImageTrace tracer;
    dialog.SetImageTrace(&tracer);
    m_messages.clear();
    dialog.AddLocationMarks(-5);
    EXPECT_EQ(m_messages.size(), 1u);
}

// Three ways a picture can fail to load: no file, a JPEG cut off early, and text under a picture's
// extension. In each case the preview stays empty, no busy signal is sent, the export reports
// failure and the document gets no curves.
TEST_F(RecognitionDialogsTest, BrokenPictureFilesLeaveTheDialogUsable) {
    const std::string truncated = (m_folder / "cut.jpg").string();
    {
        std::vector<uchar> bytes;
        cv::imencode(".jpg", Drawing(), bytes);
        std::ofstream out(truncated, std::ios::binary);
        // The first 40 bytes still begin like a JPEG but hold no picture data, so the failure
        // comes only when the file is decoded.
        out.write(reinterpret_cast<const char*>(bytes.data()), 40);
    }
    const std::string text = (m_folder / "text.png").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // dialog looks for it.
    std::ofstream(text) << "not a picture";
    for (const std::string& path : {(m_folder / "missing.png").string(), truncated, text}) {
        CRuviRIDoc doc;
        CImageTrace tracer(&doc);
        tracer.SetImagePath(CString(path.c_str()));
        CDlgImageProcess dialog(&doc, m_card);
        dialog.SetImageTrace(&tracer);
        EXPECT_TRUE(dialog.GetPreviewImage().empty()) << path;
        int starts = 0;
        QObject::connect(&dialog, &CDlgImageProcess::BusyStarted, [&] { ++starts; });
        g_bImageProcessOpen = true;
        dialog.ExtractContour();
        dialog.WaitForPreviews();
        g_bImageProcessOpen = false;
        // Gives a wrongly queued start signal the chance to arrive; without this the count of 0
        // would prove little.
        Wait(5);
        EXPECT_EQ(starts, 0);
        EXPECT_FALSE(dialog.Export((m_folder / "x.jpg").string()));
        dialog.ContourOutput();  // nothing traced: the document stays empty
        EXPECT_EQ(doc.m_arrCurves.GetSize(), 0);
    }
}

// The file holds a word where a number belongs, a value too large for a double, a negative blur
// and control bytes. It is written before the dialog is built, because the parameters are checked
// right after construction.
TEST_F(RecognitionDialogsTest, GarbageParameterFileLoadsWithThreshold100) {
    std::filesystem::create_directories(m_folder / "KRVParameters");
    std::ofstream(m_folder / "KRVParameters/PictureRecognitionPara.ini")
        << "[PictureRecognition]\nm_thread_value=zz\nm_dSmoothPara=1e999\nm_iImageBlur=-7\n\x01\x02garbage";
    CRuviRIDoc doc;
    CDlgImageProcess dialog(&doc, m_card);
    EXPECT_EQ(dialog.m_para.m_thread_value, 100);
    EXPECT_EQ(dialog.m_pThreshold->value(), 100);
    // The blur is checked through PreviewBlurSize, which turns the unusable value into size 1. The
    // test makes no claim about the raw number in the record.
    EXPECT_EQ(PreviewBlurSize(dialog.m_para.m_iImageBlur), 1);
}

// "Add points" offers the page length of the card the dialog was opened with.
TEST_F(RecognitionDialogsTest, AddPointsOffersThePageLengthOfTheDialogsCard) {
    CRuviRIDoc doc;
    // Set before the dialog is built. The length is offered as text with two decimals, so 1234.5
    // appears as "1234.50".
    m_card.m_Para.m_dPageLength = 1234.5;
    CDlgImageProcess dialog(&doc, m_card);
    EXPECT_EQ(OfferedPageLengths(dialog), std::vector<std::string>{"1234.50"});
}

// The installed picture hook works on the opening document's card: a document that holds none opens
// no dialog, whatever card the program has; one that holds a card opens the dialog on that card.
TEST_F(RecognitionDialogsTest, ThePictureHookOpensTheDialogOnTheDocumentsOwnCard) {
    // The hook is global and InstallImageProcessDialog replaces it, so the earlier one is kept and
    // put back at the end.
    const auto previous = g_pfnShowImageProcess;
    InstallImageProcessDialog();
    ruviri::test::OtherProgramCard programCard;
    // 99.0 here against 1234.5 on the document's card: the offered length alone tells which card
    // the dialog was opened on.
    programCard.Card().m_Para.m_dPageLength = 99.0;
    m_card.m_Para.m_dPageLength = 1234.5;
    const CString picture(Write("drawing.png", Drawing()).c_str());
    {
        CRuviRIDoc doc;
        bool modal = false;
        // If a modal window opens, its own event loop runs this check, which notes the window and
        // closes it so that OpenImageFile can return.
        QTimer::singleShot(0, [&modal] {
            if (QWidget* open = QApplication::activeModalWidget()) {
                modal = true;
                open->close();
            }
        });
        EXPECT_FALSE(doc.OpenImageFile(picture));
        QApplication::processEvents();  // without a dialog the check runs only now
        EXPECT_FALSE(modal) << "a document without a card opens no window";
    }
    {
        CRuviRIDoc doc;
        doc.SetCard(&m_card);
        std::vector<std::string> offered;
        // Registered before OpenImageFile, because that call returns only after the dialog has
        // closed. The callback reads the offer and then rejects the dialog to end it.
        dialog_test::WhenOpen([&offered](QDialog& open) {
            auto* dialog = qobject_cast<CDlgImageProcess*>(&open);
            ASSERT_NE(dialog, nullptr);
            offered = OfferedPageLengths(*dialog);
            dialog->reject();
        });
        // The result is true although the dialog was rejected: it tells that the picture was
        // handled, not that the operator accepted.
        EXPECT_TRUE(doc.OpenImageFile(picture));
        EXPECT_EQ(offered, std::vector<std::string>{"1234.50"}) << "the document's card, not the program's";
    }
    g_pfnShowImageProcess = previous;
}

namespace {

// An owner that only notes the targets it is asked to preview, in order. An empty list means that
// no preview was requested.
struct PreviewRecorder : CRecognitionPreviewOwner {
    std::vector<int> targets;
    void OnRecognitionPreview(int target) override { targets.push_back(target); }
};

}  // namespace

// The slider counts in halves, so its position is twice the smoothing value, limited to 1 to 100.
// A value outside that range changes when OK stores it, even if nobody moved the slider.
TEST_F(RecognitionDialogsTest, EdgeDialogStepsTheSmoothingInHalvesAndStoresTheShape) {
    // 0.2 would be position 0.4 and is raised to 1, stored as 0.5. 60.0 would be 120 and is cut to
    // 100, stored as 50.0. 3.0 is position 6 and comes back unchanged.
    for (const auto& [alpha, position, stored] :
         {std::tuple{0.2, 1, 0.5}, {60.0, 100, 50.0}, {3.0, 6, 3.0}}) {
        PictureRecognitionParameters para;
        para.m_dalpha = alpha;
        // -1 stands for no shape. It must show as an empty selection and survive OK, not turn into
        // the first entry.
        para.m_iSpecifyShape = -1;
        CDlgHalconEdgePara dialog(&para, 1, nullptr);
        EXPECT_EQ(dialog.m_pAlpha->value(), position) << alpha;
        EXPECT_EQ(dialog.m_pShape->currentIndex(), -1);
        dialog.OnOK();
        EXPECT_DOUBLE_EQ(para.m_dalpha, stored) << alpha;
        EXPECT_EQ(para.m_iSpecifyShape, -1);  // no shape selected
        EXPECT_FALSE(dialog.isVisible());
    }
    PictureRecognitionParameters para;
    para.m_iSpecifyShape = 2;
    CDlgHalconEdgePara dialog(&para, 1, nullptr);
    EXPECT_EQ(dialog.m_pShape->currentIndex(), 2);
    dialog.m_pShape->setCurrentIndex(1);
    dialog.OnOK();
    EXPECT_EQ(para.m_iSpecifyShape, 1);
    ExpectTextsFit(dialog);
    Shot(dialog, "edge_parameters");
}

// This slider has whole steps, unlike the edge dialog's halves: 2.7 is cut to 2, not rounded to 3,
// and OK stores 2.0 even without a move.
TEST_F(RecognitionDialogsTest, ImageLibraryDialogKeepsWholeSmoothingValues) {
    PictureRecognitionParameters para;
    para.m_dalpha = 2.7;
    CDlgOpencvExtracSetting dialog(&para, 0, nullptr);
    EXPECT_EQ(dialog.m_pAlpha->value(), 2);
    EXPECT_EQ(dialog.m_pAlphaText->text(), "2");
    dialog.OnOK();
    EXPECT_DOUBLE_EQ(para.m_dalpha, 2.0);
    ExpectTextsFit(dialog);
    Shot(dialog, "image_library_parameters");
}

TEST_F(RecognitionDialogsTest, ExtractionDialogClampsConvertsAndPreviews) {
    // Numbers are limited to 0 to 100: "150" becomes 100 and "-3" becomes 0. Text that is no
    // number leaves the record's own value, which is why it starts at 7.0.
    for (const auto& [typed, stored] : {std::pair{"150", 100.0}, {"-3", 0.0}, {"42.5", 42.5}, {"x", 7.0}}) {
        PictureRecognitionParameters para;
        para.m_dBezierSample = 7.0;
        CDlgExtractParameter dialog(&para, 0, nullptr);
        dialog.m_pSample->setText(typed);
        dialog.OnOK();
        EXPECT_DOUBLE_EQ(para.m_dBezierSample, stored) << typed;
    }
    const int unit = g_iDisplayUnit;
    // The display unit is global, so it is set before the dialog is built and put back after the
    // block. One inch typed into the offset is stored as 25.4 mm.
    g_iDisplayUnit = 1;  // inches
    {
        PictureRecognitionParameters para;
        CDlgExtractParameter dialog(&para, 0, nullptr);
        dialog.m_pOffset->setText("1");
        dialog.OnOK();
        EXPECT_NEAR(para.m_dOffsetDis, 25.4, 1e-9);
    }
    g_iDisplayUnit = unit;

    // Cancel after a slider move keeps the moved value in the record, not in the file.
    std::filesystem::remove(m_folder / "KRVParameters/PictureRecognitionPara.ini");
    PictureRecognitionParameters para;
    para.m_thread_value = 100;
    PreviewRecorder owner;
    CDlgExtractParameter dialog(&para, 0, &owner);
    dialog.ShowCentred();
    // Moving the slider writes straight into the record, so Cancel has nothing to take back: 180
    // stays although the dialog was cancelled.
    dialog.m_pThreshold->setValue(180);
    dialog.m_pCancel->click();
    EXPECT_EQ(para.m_thread_value, 180);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(std::filesystem::exists(m_folder / "KRVParameters/PictureRecognitionPara.ini"));
    // Preview saves and asks the owner with the dialog's target.
    dialog.OnPreview();
    EXPECT_EQ(owner.targets, std::vector<int>{0});
    PictureRecognitionParameters saved;
    LoadPictureRecognitionPara(saved,
                               CString((m_folder / "KRVParameters/PictureRecognitionPara.ini").c_str()));
    EXPECT_EQ(saved.m_thread_value, 180);
    ExpectTextsFit(dialog);
    Shot(dialog, "extraction_parameters");
}

// Target -1 turns off the request to the owner but not the rest of a preview: the edits still
// reach the record and the file is still written.
TEST_F(RecognitionDialogsTest, PreviewTargetMinusOneSavesAndSendsNothing) {
    PictureRecognitionParameters para;
    para.m_MaxLineWidth = 9;
    para.m_str_angle_select = "0;90";
    PreviewRecorder owner;
    CDlgExtractSkeletonPara dialog(&para, -1, &owner);
    EXPECT_EQ(dialog.m_pAngles->text(), "0;90");
    dialog.m_pLineWidth->setText("12");
    dialog.OnPreview();
    EXPECT_TRUE(owner.targets.empty());
    EXPECT_EQ(para.m_MaxLineWidth, 12);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "KRVParameters/PictureRecognitionPara.ini"));
    // Uses the same owner as before, so a list holding only 1 also confirms that the first dialog
    // sent nothing.
    CDlgExtractSkeletonPara target1(&para, 1, &owner);
    target1.OnPreview();
    EXPECT_EQ(owner.targets, std::vector<int>{1});
    // Without a record nothing is edited or asked for.
    CDlgExtractSkeletonPara none(nullptr, 1, &owner);
    none.OnPreview();
    // The size is still 1 from the dialog before, so the one without a record added no request.
    EXPECT_EQ(owner.targets.size(), 1u);
    ExpectTextsFit(dialog);
    Shot(dialog, "skeleton_parameters");
}

TEST_F(RecognitionDialogsTest, TemplateSettingPreviewsByModeAndOkStoresCancelDoesNot) {
    const auto file = m_folder / "KRVParameters/PictureRecognitionPara.ini";
    for (const int mode : {0, 1, -1}) {
        // Removed in every round, so that the file found at the end was written by this round's
        // preview.
        std::filesystem::remove(file);
        PictureRecognitionParameters para;
        PreviewRecorder owner;
        CTemplateSetting dialog(&para, mode, &owner);
        dialog.m_pMinScore->setText("65");
        dialog.OnPreview();
        // The mode itself is the target sent: 0 and 1 arrive as they are, and -1 sends nothing.
        EXPECT_EQ(owner.targets, mode >= 0 ? std::vector<int>{mode} : std::vector<int>{}) << mode;
        EXPECT_EQ(para.m_iTemplate_min_score, 65);
        EXPECT_TRUE(std::filesystem::exists(file)) << mode;
    }
    std::filesystem::remove(file);
    PictureRecognitionParameters para;
    para.m_iTemplate_max_overlap = 20;
    CTemplateSetting dialog(&para, 1, nullptr);
    EXPECT_EQ(dialog.m_pMaxOverlap->text(), "20");
    dialog.m_pMaxOverlap->setText("35");
    // Cancel leaves both the record (20) and the file untouched, although 35 was typed. Here the
    // edits reach the record only by a preview or OK, unlike the threshold slider of the
    // extraction dialog.
    dialog.m_pCancel->click();
    EXPECT_EQ(para.m_iTemplate_max_overlap, 20);
    EXPECT_FALSE(std::filesystem::exists(file));
    dialog.m_pMaxOverlap->setText("40");
    dialog.m_pStartAngle->setText("-30");
    dialog.m_pAngleRange->setText("60");
    dialog.OnOK();
    EXPECT_EQ(para.m_iTemplate_max_overlap, 40);
    PictureRecognitionParameters saved;
    LoadPictureRecognitionPara(saved, CString(file.c_str()));
    EXPECT_EQ(saved.m_iTemplate_max_overlap, 40);
    EXPECT_EQ(saved.m_iTemplate_Start_angle, -30);
    // The field named End_angle holds the range as typed, 60, and not the sum of start and range,
    // which would be 30.
    EXPECT_EQ(saved.m_iTemplate_End_angle, 60);
    ExpectTextsFit(dialog);
    Shot(dialog, "template_setting");
}

// Follows the skeleton dialog through its states. Extract makes a result pending, Process needs
// one and keeps it pending, and Partition needs one and ends the pending state. A call made in the
// wrong state returns false, and the refusals of Extract, Process and Partition each show a
// message.
TEST_F(RecognitionDialogsTest, SkeletonDialogWorkflowStates) {
    cv::Mat drawing(200, 300, CV_8UC3, cv::Scalar(255, 255, 255));
    // A frame with a bar across it gives strokes that meet at junctions, and the slanted line
    // stands apart from them.
    cv::rectangle(drawing, cv::Point(40, 40), cv::Point(160, 160), cv::Scalar(0, 0, 0), 5);
    cv::line(drawing, cv::Point(40, 100), cv::Point(160, 100), cv::Scalar(0, 0, 0), 5);
    cv::line(drawing, cv::Point(200, 40), cv::Point(280, 160), cv::Scalar(0, 0, 0), 5);
    const std::string path = Write("lines.png", drawing);
    // Read from the language table as the test runs, so the comparison holds whatever texts are
    // loaded.
    const std::string refusedExtract = GetLangText(1203).GetString();
    const std::string refusedIdle = GetLangText(1204).GetString();

    CRuviRIDoc doc;
    CImageTrace tracer(&doc);
    tracer.SetImagePath(CString(path.c_str()));
    DlgImageProcessSkeleton dialog(&doc);
    dialog.SetImageTrace(&tracer);
    dialog.m_pView->m_rcRegion = CRect(0, 0, 300, 200);
    EXPECT_EQ(dialog.m_para.m_thread_value, 100);

    // Idle: process and partition are refused.
    m_messages.clear();
    EXPECT_FALSE(dialog.Process());
    EXPECT_FALSE(dialog.Partition());
    EXPECT_EQ(m_messages, (std::vector<std::string>{refusedIdle, refusedIdle}));

    ASSERT_TRUE(dialog.Extract());
    EXPECT_FALSE(dialog.m_pView->m_shapes.empty());
    m_messages.clear();
    EXPECT_FALSE(dialog.Extract());  // pending: refused
    EXPECT_EQ(m_messages, std::vector<std::string>{refusedExtract});
    EXPECT_FALSE(dialog.ContourOutput());  // pending: nothing

    ASSERT_TRUE(dialog.Process());
    EXPECT_TRUE(dialog.m_bPending);
    EXPECT_FALSE(dialog.m_pView->m_bezierCurves.empty());
    // The curves made by Process are held by the view; the tracer's own list must be empty
    // afterwards.
    EXPECT_TRUE(tracer.m_vecBeziers.empty());
    ExpectTextsFit(dialog);
    Shot(dialog, "skeleton_after_process");
    ASSERT_TRUE(dialog.Partition());
    EXPECT_FALSE(dialog.m_bPending);

    // Partition right after extract is allowed.
    DlgImageProcessSkeleton second(&doc);
    CImageTrace tracer2(&doc);
    tracer2.SetImagePath(CString(path.c_str()));
    second.SetImageTrace(&tracer2);
    second.m_pView->m_rcRegion = CRect(0, 0, 300, 200);
    ASSERT_TRUE(second.Extract());
    // The number of pieces before the partition bounds the result: walking each piece in both
    // directions gives at most twice as many shapes.
    const std::size_t pieces = second.m_pView->m_shapes.size();
    ASSERT_TRUE(second.Partition());
    EXPECT_GE(second.m_pView->m_shapes.size(), 2u);  // every piece is walked both ways
    EXPECT_LE(second.m_pView->m_shapes.size(), 2 * pieces);
    EXPECT_FALSE(second.m_bPending);

    // Contour output before any extraction hands over what the view holds.
    DlgImageProcessSkeleton third(&doc);
    CImageTrace tracer3(&doc);
    third.SetImageTrace(&tracer3);
    // An open line of three points, 300 units wide. At 300 dpi that is one inch, so the curve in
    // the document must be 25.4 mm wide.
    skeleton_test::PolylineList held({{{0, 0}, {300, 0}, {300, 300}}});
    third.m_pView->AddShapes(held.list, 0.0, 1.0, true);
    ASSERT_TRUE(third.ContourOutput());
    // All three dialogs share this document. Exactly one curve also shows that extracting,
    // processing and partitioning in the first two put nothing into it.
    ASSERT_EQ(doc.m_arrCurves.GetSize(), 1);
    EXPECT_NEAR(doc.m_arrCurves[0]->GetBoundingRect(true).GetWidth(), 300 * 25.4 / 300, 1e-6);
}

TEST_F(RecognitionDialogsTest, ParameterDialogExtractsInEachModeAndOutputs) {
    CRuviRIDoc doc;
    // Tracer and dialog are made with new because the dialog deletes both itself and the tracer.
    // The QPointer turns null when that happens, which the last check relies on.
    auto* tracer = new CImageTrace(&doc);
    tracer->SetImagePath(CString(Write("shapes.png", Drawing()).c_str()));
    QPointer<CDlgImageProcessPara> dialog = new CDlgImageProcessPara(&doc);
    dialog->SetImageTrace(tracer);  // owned by the dialog from here
    // This dialog starts at scale 1, whereas the image-processing dialog without a parameter file
    // starts at 0.
    EXPECT_EQ(dialog->m_para.m_pixel_mm_ratio, 1);
    dialog->m_pView->m_rcRegion = CRect(0, 0, 300, 200);

    // The mode decides which settings can be opened: 0 the edge settings, 1 the matching settings
    // and the template manager, 2 the skeleton settings.
    dialog->SetMode(1);
    EXPECT_FALSE(dialog->m_pEdgeSettings->isEnabled());
    EXPECT_TRUE(dialog->m_pMatchSettings->isEnabled());
    EXPECT_TRUE(dialog->m_pTemplateManage->isEnabled());
    EXPECT_FALSE(dialog->m_pSkeletonSettings->isEnabled());
    dialog->SetMode(2);
    EXPECT_TRUE(dialog->m_pSkeletonSettings->isEnabled());
    dialog->SetMode(0);
    EXPECT_TRUE(dialog->m_pEdgeSettings->isEnabled());

    // Edge mode on the filled shapes: two outlines, committed at scale 1, "done" shown.
    m_messages.clear();
    dialog->m_para.m_dBezierSample = 50;
    dialog->m_para.m_dSmoothPara = 50;
    ASSERT_TRUE(dialog->Extract());
    EXPECT_EQ(m_messages, std::vector<std::string>{"done"});
    // Extract in this dialog puts the outlines into the document itself; no separate contour
    // output is needed for them to arrive.
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 2);
    // The settings dialog's preview runs the extraction again.
    dialog->m_pEdgeSettings->click();
    ASSERT_TRUE(dialog->m_pEdgeDialog);
    dialog->m_pEdgeDialog->OnPreview();
    // One message came from the direct call to Extract and one from the extraction that the
    // preview started.
    EXPECT_EQ(dialog->m_nDoneMessages, 2);
    ExpectTextsFit(*dialog);
    Shot(*dialog, "image_processing_parameters");

    // "设置" takes the scale; the parameters saved come back in a new dialog.
    dialog->m_pScale->setText("2");
    dialog->ApplyScale();
    EXPECT_EQ(dialog->m_para.m_pixel_mm_ratio, 2);
    // At a scale of 2 the automatic extraction cannot be switched. The stored flag is a separate
    // matter: it is set in the record below and must still be saved.
    EXPECT_FALSE(dialog->m_pAutoExtract->isEnabled());
    dialog->m_para.m_bAutoExtract = 1;
    dialog->SetMode(1);
    dialog->SaveParameters();
    {
        // Only the constructor runs on this second dialog, so everything checked on it was read
        // from the saved file and carried into the controls.
        CDlgImageProcessPara again(&doc);
        EXPECT_EQ(again.m_para.m_pixel_mm_ratio, 2);
        EXPECT_EQ(again.m_para.m_iExtractMode, 1);
        EXPECT_TRUE(again.m_pMode[1]->isChecked());
        EXPECT_EQ(again.m_para.m_bAutoExtract, 1);
        EXPECT_EQ(again.m_pScale->text(), "2");
    }
    // Scale 1 is taken again before the skeleton extraction, so that step does not run at the 2
    // used for the saving check.
    dialog->m_pScale->setText("1");
    dialog->ApplyScale();

    // Skeleton mode reads the file again.
    dialog->SetMode(2);
    ASSERT_TRUE(dialog->Extract());
    EXPECT_GE(doc.m_arrCurves.GetSize(), 1);

    ASSERT_TRUE(dialog->ContourOutput());
    EXPECT_GE(doc.m_arrCurves.GetSize(), 1);
    Wait(20);
    // A deferred delete is not carried out by calling processEvents in a loop outside a running
    // event loop, so it is delivered explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());  // it deleted itself, and its tracer with it
}

namespace {

// Sends a key press directly to the widget. The call returns only after the event has been
// handled, so the result can be checked at once and the window need not be active. No key release
// follows.
void Press(QWidget* widget, Qt::Key key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Sends only the press of a left click, at a point just inside the widget's corner; the focus
// checks need no release.
void Click(QWidget* widget) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

void Wheel(QWidget* widget) {
    const QPointF at(2, 2);
    // An angle of 120 is one notch of an ordinary mouse wheel.
    QWheelEvent turn(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &turn);
}

// The state of the three mode buttons together, so that one comparison shows both the chosen mode
// and that the others are off.
std::vector<bool> EditModes(const CDlgImageProcess& dialog) {
    return {dialog.m_pEditMode[0]->isChecked(), dialog.m_pEditMode[1]->isChecked(),
            dialog.m_pEditMode[2]->isChecked()};
}

// A label of the dialog (a control that takes no focus).
QLabel* SomeLabel(QWidget& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // A label that took focus by itself would hide whether the dialog passes the focus on. The
        // result is null when there is no such label, so the caller checks it.
        if (label->focusPolicy() == Qt::NoFocus) {
            return label;
        }
    }
    return nullptr;
}

// The entity names of a DXF file's ENTITIES section, in order.
std::vector<std::string> DxfEntities(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find_first_not_of(" \t");
        const std::size_t last = line.find_last_not_of(" \t\r");
        // Codes may be padded with blanks and lines may end in a carriage return, so both ends are
        // trimmed. A blank line is kept as an empty entry, because dropping it would shift all the
        // pairs after it.
        lines.push_back(first == std::string::npos ? std::string() : line.substr(first, last - first + 1));
    }
    std::vector<std::string> entities;
    bool inside = false;
    // Steps pair by pair, so a value that happens to read "0" or "2" is never taken for a code. A
    // last line without a partner is left out.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] == "2" && lines[i + 1] == "ENTITIES") {
            inside = true;
        } else if (lines[i] == "0" && lines[i + 1] == "ENDSEC") {
            inside = false;
        } else if (inside && lines[i] == "0" && lines[i + 1] != "VERTEX" && lines[i + 1] != "SEQEND") {
            entities.push_back(lines[i + 1]);
        }
    }
    return entities;
}

}  // namespace

TEST_F(RecognitionDialogsTest, FunctionKeysChooseTheEditModeFromAnywhereAndPassTheKeyOn) {
    CRuviRIDoc doc;
    CDlgImageProcess dialog(&doc, m_card);
    dialog.show();
    QApplication::processEvents();
    // The three function keys are sent to different receivers, an edit, the view and the dialog
    // itself, because the choice must work wherever the focus is.
    Press(dialog.m_pSmooth, Qt::Key_F1);
    EXPECT_EQ(EditModes(dialog), (std::vector<bool>{true, false, false}));
    // The button alone is not enough: the view's own flags decide what a pick or a drawn rectangle
    // does, and they must change together with it.
    EXPECT_TRUE(dialog.m_pView->m_bDeleteOnPick);
    Press(dialog.m_pView, Qt::Key_F3);
    EXPECT_EQ(EditModes(dialog), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(dialog.m_pView->m_bDeleteOnPick);
    EXPECT_TRUE(dialog.m_pView->m_bCornerInRect);
    Press(&dialog, Qt::Key_F2);
    Press(&dialog, Qt::Key_F2);  // chooses, does not toggle
    EXPECT_EQ(EditModes(dialog), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(dialog.m_pView->m_bDeleteInRect);
    EXPECT_FALSE(dialog.m_pView->m_bCornerInRect);
    // Other keys change no mode and reach the control as before.
    dialog.m_pSmooth->clear();
    Press(dialog.m_pSmooth, Qt::Key_7, "7");
    Press(dialog.m_pSmooth, Qt::Key_F4);
    EXPECT_EQ(dialog.m_pSmooth->text(), "7");
    EXPECT_EQ(EditModes(dialog), (std::vector<bool>{false, true, false}));
    // A dialog of its own is not steered by the keys of another.
    CDlgImageProcess other(&doc, m_card);
    // Both dialogs are alive here, so a key handler that did not tell its own window from others
    // would also change the first one.
    Press(other.m_pSmooth, Qt::Key_F1);
    EXPECT_EQ(EditModes(dialog), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(EditModes(other), (std::vector<bool>{true, false, false}));
}

TEST_F(RecognitionDialogsTest, ClicksAndWheelTurnsOnTheDialogFocusThePictureView) {
    CRuviRIDoc doc;
    CDlgImageProcess dialog(&doc, m_card);
    DlgImageProcessSkeleton skeleton(&doc);
    struct Case {
        QWidget* dialog;
        CStaticGL* view;
        QWidget* edit;
    };
    // The same focus rules are checked for both dialogs, each with its own view and one of its
    // edits.
    for (const Case& c : {Case{&dialog, dialog.m_pView, dialog.m_pSmooth},
                          Case{&skeleton, skeleton.m_pView, skeleton.m_pResolution}}) {
        c.dialog->show();
        QApplication::processEvents();
        QLabel* label = SomeLabel(*c.dialog);
        ASSERT_NE(label, nullptr);
        c.edit->setFocus();
        // focusWidget gives the child that last took focus within this window, whether or not the
        // window is active, so the test does not depend on the desktop.
        ASSERT_EQ(c.dialog->focusWidget(), c.edit);
        Click(label);
        EXPECT_EQ(c.dialog->focusWidget(), c.view);
        // An edit clicked keeps the focus it takes, so the operator can type into it.
        c.edit->setFocus();
        Click(c.edit);
        EXPECT_EQ(c.dialog->focusWidget(), c.edit);
        Wheel(label);
        EXPECT_EQ(c.dialog->focusWidget(), c.view);
        c.edit->setFocus();
        // A press on the bare dialog, outside its controls, must also lead to the view.
        Click(c.dialog);
        EXPECT_EQ(c.dialog->focusWidget(), c.view);
    }
}

TEST_F(RecognitionDialogsTest, LocationMarksStayPunchCurvesAndTheExportWritesTheDocumentDxf) {
    MachineParameters machine;
    // The tracer works with these machine parameters for the location marks, so they must outlive
    // it; they are declared before it for that reason.
    machine.m_dLocationPtRadius = 2.0;
    machine.m_diameter4Punch = 2.0;
    CRuviRIDoc doc;
    CImageTrace tracer(&doc);
    tracer.m_pTraceDocument = doc.GetTraceLink();
    tracer.m_pMachinePara = &machine;
    tracer.SetImagePath(CString(Write("drawing.png", Drawing()).c_str()));
    CDlgImageProcess dialog(&doc, m_card);
    dialog.SetImageTrace(&tracer);
    // A closed square, with its first point repeated at the end. It is added to the view directly,
    // so no extraction is needed and it is certain to be shape 0.
    skeleton_test::PolylineList outline({{{50, 50}, {150, 50}, {150, 150}, {50, 150}, {50, 50}}});
    dialog.m_pView->AddShapes(outline.list, 0.0, 1.0, true);

    dialog.AddLocationMarks(10.0);  // mm at 300 dpi
    const std::size_t shapes = dialog.m_pView->m_shapes.size();
    ASSERT_GT(shapes, 1u);
    // Every shape after the first is a mark. The number depends on spacing and outline, so it is
    // taken from the result and compared later.
    const std::size_t marks = shapes - 1;
    for (std::size_t k = 1; k < shapes; ++k) {
        EXPECT_TRUE(dialog.m_pView->m_shapes[k]->m_bPunch);
        EXPECT_EQ(dialog.m_pView->m_shapes[k]->GetCount(), 13);
    }
    EXPECT_FALSE(dialog.m_pView->m_shapes[0]->m_bPunch);
    // New marks replace the old ones.
    dialog.AddLocationMarks(10.0);
    // An equal number of shapes means the first marks were removed before the new ones were
    // placed; otherwise the list would have grown.
    EXPECT_EQ(dialog.m_pView->m_shapes.size(), shapes);

    // The export draws the marks around the picture and writes the curves through the document's
    // own DXF writer, then empties the document.
    ASSERT_TRUE(dialog.Export((m_folder / "marked.jpg").string()));
    const cv::Mat exported = cv::imread((m_folder / "marked.jpg").string());
    ASSERT_FALSE(exported.empty());
    // The picture alone would be 96 pixels wide, as in the plain export, so a larger width shows
    // that room was made for the marks.
    EXPECT_GT(exported.cols, 300 * 96 / 300);  // the marks lie outside the picture
    const std::vector<std::string> entities = DxfEntities((m_folder / "marked.dxf").string());
    // One entity for the outline and one for each mark, so no curve was lost or written in pieces.
    EXPECT_EQ(entities.size(), shapes);
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 0);

    // Contour output: the marks become curves of the punch cutter.
    dialog.ContourOutput();
    ASSERT_EQ(static_cast<std::size_t>(doc.m_arrCurves.GetSize()), shapes);
    std::size_t punchCurves = 0;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        // Layer 3 carries the punch curves. Their number must equal the marks exactly, so the
        // outline is not among them.
        punchCurves += doc.m_arrCurves[i]->m_nLayer == 3 ? 1 : 0;
    }
    EXPECT_EQ(punchCurves, marks);
}

TEST_F(RecognitionDialogsTest, TemplateManagerButtonUsesTheInstalledManagerOnly) {
    CRuviRIDoc doc;
    // Made with new because the dialog takes over the tracer. The dialog itself is a local here
    // and is not closed by a contour output.
    auto* tracer = new CImageTrace(&doc);
    tracer->SetImagePath(CString(Write("shapes.png", Drawing()).c_str()));
    CDlgImageProcessPara dialog(&doc);
    dialog.SetImageTrace(tracer);
    // Mode 1 is needed first: the button is enabled in that mode.
    dialog.SetMode(1);
    const auto installed = g_pfnOpenTemplateManage;
    g_pfnOpenTemplateManage = nullptr;
    dialog.m_pTemplateManage->click();  // nothing installed: nothing happens
    int calls = 0;
    g_pfnOpenTemplateManage = [&](PictureRecognitionParameters& para, CImageTrace* trace, CStaticGL* view,
                                  QWidget* parent) {
        ++calls;
        // The addresses are compared, not the values: the manager has to work on the dialog's own
        // parameters, since changes to a copy would be lost.
        EXPECT_EQ(&para, &dialog.m_para);
        EXPECT_EQ(trace, tracer);
        ASSERT_NE(trace->GetImage(), nullptr);  // the picture is loaded again for the manager
        EXPECT_EQ(view, dialog.m_pView);
        EXPECT_EQ(parent, &dialog);
    };
    dialog.m_pTemplateManage->click();
    EXPECT_EQ(calls, 1);
    g_pfnOpenTemplateManage = installed;
}

// Runs both dialogs on pictures of 3000 x 1800 pixels that the view loads itself, where the
// smaller tests set the view's scale or region without waiting for a load.
TEST_F(RecognitionDialogsTest, PicturesOfWorkingSizeTraceInBothDialogs) {
    // Filled shapes for the contour tracing, strokes for the skeleton: a picture as large as the
    // ones the dialogs are made for, loaded by the picture view itself.
    cv::Mat filled(1800, 3000, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::rectangle(filled, cv::Point(200, 300), cv::Point(1000, 1500), cv::Scalar(0, 0, 0), cv::FILLED);
    cv::circle(filled, cv::Point(1600, 900), 400, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::fillConvexPoly(filled, std::vector<cv::Point>{{2200, 1500}, {2800, 1500}, {2500, 400}},
                       cv::Scalar(0, 0, 0));
    MachineParameters machine;
    machine.m_dLocationPtRadius = 3.0;
    machine.m_diameter4Punch = 3.0;
    CRuviRIDoc doc;
    CImageTrace tracer(&doc);
    tracer.m_pMachinePara = &machine;
    tracer.SetImagePath(CString(Write("filled.png", filled).c_str()));
    CDlgImageProcess dialog(&doc, m_card);
    dialog.SetImageTrace(&tracer);
    dialog.resize(1280, 720);
    int loaded = 0;
    // Connected before the dialog is shown, since the load starts with the first paint and its
    // signal could otherwise be missed.
    QObject::connect(dialog.m_pView, &CStaticGL::ImageLoaded, [&] { ++loaded; });
    dialog.show();
    // The view loads the file at its first paint.
    for (int waited = 0; loaded == 0 && waited < 3000; waited += 20) {
        Wait(20);
    }
    // Exactly one load: a repaint must not read the file again.
    EXPECT_EQ(loaded, 1);
    Wait(20);
    // The file is held at full resolution, so the clarity may go up to 100, compared with 50 for a
    // view at half size.
    EXPECT_EQ(dialog.m_nClarityMax, 100);
    dialog.m_pView->m_rcRegion = CRect(0, 0, 3000, 1800);
    dialog.m_pSample->setText("50");
    dialog.m_pSmooth->setText("50");
    g_bImageProcessOpen = true;
    ASSERT_TRUE(dialog.ExtractContour());
    dialog.WaitForPreviews();
    g_bImageProcessOpen = false;
    Wait(20);
    // One outline each for the rectangle, the disc and the triangle.
    EXPECT_EQ(dialog.m_pView->m_shapes.size(), 3u);
    dialog.AddLocationMarks(100.0);
    EXPECT_GT(dialog.m_pView->m_shapes.size(), 3u);
    Shot(dialog, "image_processing_traced");

    // Stroke networks (the refinement keeps pieces between junctions only): a window of four
    // panes and a circle with a diameter.
    cv::Mat strokes(1800, 3000, CV_8UC3, cv::Scalar(255, 255, 255));
    const cv::Scalar ink(0, 0, 0);
    cv::rectangle(strokes, cv::Point(200, 300), cv::Point(1400, 1500), ink, 9);
    cv::line(strokes, cv::Point(200, 900), cv::Point(1400, 900), ink, 9);
    cv::line(strokes, cv::Point(800, 300), cv::Point(800, 1500), ink, 9);
    cv::circle(strokes, cv::Point(2200, 900), 500, ink, 9);
    cv::line(strokes, cv::Point(1700, 900), cv::Point(2700, 900), ink, 9);
    CImageTrace skeletonTracer(&doc);
    skeletonTracer.SetImagePath(CString(Write("strokes.png", strokes).c_str()));
    DlgImageProcessSkeleton skeleton(&doc);
    skeleton.SetImageTrace(&skeletonTracer);
    skeleton.resize(1280, 720);
    skeleton.show();
    // Lets the view paint and load its picture before the region is set and the extraction starts.
    Wait(100);
    skeleton.m_pView->m_rcRegion = CRect(0, 0, 3000, 1800);
    ASSERT_TRUE(skeleton.Extract());
    ASSERT_TRUE(skeleton.Process());
    // The pieces between the junctions, joined where they run on straight through one.
    EXPECT_GE(skeleton.m_pView->m_shapes.size() + skeleton.m_pView->m_bezierCurves.size(), 5u);
    Shot(skeleton, "skeleton_after_process_large");
}

namespace {

// Every caption, label and button text of a window.
std::set<std::string> TextsOf(QWidget& window) {
    std::set<std::string> texts{window.windowTitle().toStdString()};
    for (QLabel* label : window.findChildren<QLabel*>()) {
        texts.insert(label->text().toStdString());
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        texts.insert(button->text().toStdString());
    }
    return texts;
}

}  // namespace

TEST_F(RecognitionDialogsTest, WithTheShippedTextsEveryLabelSaysWhatItsControlDoes) {
    // The table is global and has to be filled before the windows are built, since they take their
    // texts from it. It is cleared at the end so that other tests see the built-in texts again.
    ASSERT_TRUE(LoadLangFile(g_LangTable, RUVIRI_LANG_DIR "/ENGLISH.txt"));
    ASSERT_FALSE(GetLangText(2040).IsEmpty());
    PictureRecognitionParameters para;
    CRuviRIDoc doc;
    CDlgExtractParameter extraction(&para, 0, nullptr);
    CDlgOpencvExtracSetting library(&para, 0, nullptr);
    CDlgExtractSkeletonPara skeletonPara(&para, 1, nullptr);
    CTemplateSetting templateSetting(&para, 0, nullptr);
    CDlgImageProcessPara processPara(&doc);
    DlgImageProcessSkeleton skeleton(&doc);
    struct Case {
        QWidget* window;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {&extraction,
         {"Extraction parameters", "Threshold", "Smoothing (0-100)%", "Contour offset (+out -in)",
          "Outer contour level", "Simplification (0-100)%", "Curve sampling (1-99)%", "Minimum area (pixels)",
          "Minimum area (mm2)", "Maximum area (mm2)", "Preview", "OK", "Cancel"}},
        {&library,
         {"Smoothing", "Minimum area (pixels)", "Outer contours only", "Contour offset (+out -in)",
          "Keep corners", "Corner length", "Corner angle"}},
        {&skeletonPara,
         {"Skeleton settings", "Maximum line width (pixels)", "Maximum grey contrast",
          "Minimum grey contrast", "Light lines", "Direction filter", "Length filter",
          "Collinear join length", "Final length filter"}},
        {&templateSetting,
         {"Template parameters", "Minimum match score (0-100)%", "Maximum overlap (0-100)%",
          "Template start angle (\u00B0)", "Template angle range (\u00B0)"}},
        {&processPara, {"Threshold", "Extract contours", "Edge settings", "Contour output"}},
        {&skeleton, {"Extract contours", "Process", "Partition", "Contour output"}},
    };
    // Words of the drawing, file tree and image filter texts that stood on the same lines.
    const std::vector<std::string> foreign = {"Invert image", "Rectangle", "Width",      "Height",
                                              "Radius",       "Count",     "Code",       "Search",
                                              "Erode",        "Dilate",    "Fill holes", "Tolerance"};
    // Whole texts are compared, so the foreign word "Width" does not clash with "Maximum line
    // width (pixels)". Each window must show its own texts, none of the foreign ones, and have
    // room for the English wording.
    for (const Case& c : cases) {
        const std::set<std::string> texts = TextsOf(*c.window);
        for (const std::string& text : c.texts) {
            EXPECT_EQ(texts.count(text), 1u) << text;
        }
        for (const std::string& word : foreign) {
            EXPECT_EQ(texts.count(word), 0u) << word;
        }
        ExpectTextsFit(*c.window);
    }
    g_LangTable.Clear();
}
