// The save question of a job opened from a drawing, in the program's own main window: its Yes
// opens the save dialog on the drawing's name with the job file's extension, saving writes the
// job file and the drawing keeps its bytes; a DXF export as the answer keeps the window and the
// job until its file is written, and keeps them when the write fails, once the failure is told.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/document/LayerRecord.h"
#include "app/document/RuviRIDoc.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/FileDialogsQt.h"
#include "ui/MainFrame.h"

namespace {

namespace fs = std::filesystem;
using road_test::MainWindowShellFixture;

constexpr int kTextSaveChanges = 3170;
constexpr int kTextSaved = 3171;
const char* const kSource = RUVIRI_SOURCE_DIR "/tests/platform/nestkernel/data/ezdxf-r2000.dxf";

QByteArray Checksum(const fs::path& path) {
    const std::string bytes = ruviri::test::ReadFileBytes(path);
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex();
}

class SaveQuestionInTheWindow : public MainWindowShellFixture {
protected:
    // The operator's drawing in a folder of its own, opened as the command line names it.
    fs::path OpenTheDrawing() {
        const fs::path folder = ruviri::test::ProgramFolder() / "drawings";
        fs::create_directories(folder);
        const fs::path drawing = folder / "plate.dxf";
        fs::copy_file(kSource, drawing, fs::copy_options::overwrite_existing);
        Start(1, {QString::fromStdString(drawing.string())});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return g_bDocOpIdle != 0 && g_bDocReady != 0 && Document().m_arrCurves.GetSize() > 0; },
            15000));
        QTest::qWait(200);
        EXPECT_TRUE(Document().IsModified());
        return drawing;
    }

    bool IsSaveQuestion(const std::string& text) const {
        return text == Text(kTextSaveChanges).replace("%s", "plate.dxf").toStdString();
    }
};

TEST_F(SaveQuestionInTheWindow, YesProposesTheJobFileAndLeavesTheDrawingAsItWas) {
    const fs::path drawing = OpenTheDrawing();
    const QByteArray before = Checksum(drawing);
    const fs::path job = drawing.parent_path() / "plate.krv";
    Answer([this](const std::string& text) { return IsSaveQuestion(text) ? IDYES : IDOK; });

    // The program's own save dialog: what it proposes is read and shown, then the operator saves
    // where it points, in the drawing's folder.
    SetFileChooser(&ruviri::ShowQtFileDialog);
    QString proposed;
    QString filter;
    QString suffix;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        QLineEdit* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr)
            return;
        watch.stop();
        dialog->setDirectory(QString::fromStdString(drawing.parent_path().string()));
        QTest::qWait(200);
        proposed = name->text();
        filter = dialog->selectedNameFilter();
        suffix = dialog->defaultSuffix();
        ScreenShot("save_question_yes_dialog");
        name->setText(proposed);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    watch.start();
    std::vector<std::pair<std::string, COLORREF>> layers;
    for (const LayerRecord* record : Document().m_arrLayers)
        layers.emplace_back(record->m_strName.GetString(), record->m_crColor);
    EXPECT_TRUE(Frame().CloseMainWindow());
    EXPECT_EQ(proposed, "plate.krv");
    EXPECT_TRUE(filter.startsWith("krv")) << filter.toStdString();
    EXPECT_EQ(suffix, "krv");
    ASSERT_TRUE(fs::exists(job));
    EXPECT_TRUE(CRuviRIDoc::IsCuttingCurveFile(job.string().c_str()));
    EXPECT_EQ(Checksum(drawing), before) << "the drawing was written over";

    // The job file reopened: its layers come back in their colours, as the layer list shows.
    m_shell->Exit();
    m_shell.reset();
    Answer({});
    Start(1, {QString::fromStdString(job.string())});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Document().m_arrCurves.GetSize() > 0 && g_bDocReady != 0; }, 15000));
    std::vector<std::pair<std::string, COLORREF>> reopened;
    for (const LayerRecord* record : Document().m_arrLayers)
        reopened.emplace_back(record->m_strName.GetString(), record->m_crColor);
    EXPECT_EQ(reopened, layers);
    for (QRadioButton* button : Frame().findChildren<QRadioButton*>("1733"))
        button->click();
    QTest::qWait(300);
    Shot("save_question_job_reopened_layers");
}

TEST_F(SaveQuestionInTheWindow, ADxfExportAsTheAnswerKeepsTheWindowUntilItsFileIsWritten) {
    const fs::path drawing = OpenTheDrawing();
    const QByteArray before = Checksum(drawing);
    const INT_PTR curves = Document().m_arrCurves.GetSize();
    Answer([this](const std::string& text) { return IsSaveQuestion(text) ? IDYES : IDOK; });

    // A write that fails: the failure is told, and the window and the job stay.
    const fs::path missing = drawing.parent_path() / "gone" / "export.dxf";
    m_chosen = {missing.string()};
    // The window tells the failure in its own message box, over the window that stays.
    QString told;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !told.isEmpty())
            return;
        told = box->text();
        ScreenShot("save_question_failed_export_told");
        box->accept();
    });
    watch.start();
    EXPECT_FALSE(Frame().CloseMainWindow());
    watch.stop();
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(told.contains("export.dxf")) << "the failed write was told as: " << told.toStdString();
    EXPECT_EQ(Document().m_arrCurves.GetSize(), curves);
    EXPECT_TRUE(Document().IsModified());
    Shot("save_question_failed_export_kept");

    // A write that succeeds: by the time the window closes the file is whole and said saved.
    const fs::path exported = drawing.parent_path() / "export.dxf";
    m_chosen = {exported.string()};
    EXPECT_TRUE(Frame().CloseMainWindow());
    EXPECT_TRUE(fs::exists(exported));
    const std::string text = ruviri::test::ReadFileBytes(exported);
    EXPECT_NE(text.find("EOF"), std::string::npos);
    EXPECT_EQ(StatusText(), Text(kTextSaved).replace("%s", "export.dxf"));
    EXPECT_EQ(Checksum(drawing), before);
}

}  // namespace
