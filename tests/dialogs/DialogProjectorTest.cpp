// The projector dialog on the simulated card: its settings file, the displays and the start and
// stop of the projection windows, the live settings, and the calibration round on a projector
// whose distortion the test knows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <array>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <opencv2/core.hpp>

#include "app/document/RuviRIDoc.h"
#include "controls/ButtonST.h"
#include "controls/ColorDialog.h"
#include "dialogs/DialogProjector.h"
#include "dialogs/DialogRealtimeDisplay.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/IniFile.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/machine/CardMotionSupport.h"
#include "tests/support/CraftedLangText.h"
#include "tests/support/TestSupport.h"
#include "view/RuviRIView.h"

namespace {

namespace fs = std::filesystem;
using card_test::MotionFixture;

// The displays differ so that a window on the wrong one is noticed: the second starts at x = 1920
// and is only 1280 wide, the third starts at x = 3840 and 40 pixels lower.
std::vector<ProjectorScreen> Screens(int count) {
    std::vector<ProjectorScreen> screens;
    for (int i = 0; i < count; ++i)
        screens.push_back(
            {QString("screen %1").arg(i + 1), QRect(1920 * i, i == 2 ? 40 : 0, 1920 - 640 * (i == 1), 1080)});
    return screens;
}

// The projector keeps much of its state outside the dialog: settings and backup files in the
// program folder, the projection windows in a global array, the display provider and the display
// unit. The fixture starts each test with empty folders and three displays, and undoes all of this
// in an order that lets the dialog go before its windows.
class ProjectorDialog : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // The texts asked for here go up to number 9989, so the table has to be this long.
        g_LangTable.SetTexts(card_test::NumberedTexts(10000));
        g_iDisplayUnit = 0;
        for (const char* folder : {"KRVParameters", "Backup"}) {
            // A settings file left by an earlier test would be loaded by the next dialog, so both
            // folders start empty.
            fs::remove_all(ruviri::test::ProgramFolder() / folder);
            fs::create_directories(ruviri::test::ProgramFolder() / folder);
        }
        // The calibration crosses are drawn into the card's document, so the card needs one.
        card.m_pDoc = &doc;
        SetScreens(3);
    }
    void TearDown() override {
        dialog.reset();
        // Taken by reference so that the global entry itself becomes null; a stale pointer would
        // be used by the next dialog.
        for (IViewOverlayWindow*& window : g_pRealtimeDisplay) {
            delete window;
            window = nullptr;
        }
        // The provider holds this fixture's address and must not outlive it.
        SetProjectorScreenProvider({});
        g_iDisplayUnit = 0;
        card.m_pDoc = nullptr;
        MotionFixture::TearDown();
    }
    void SetScreens(int count) {
        // The provider reads m_nScreens at each call, so a test can take displays away while a
        // dialog is open.
        SetProjectorScreenProvider([this] { return Screens(m_nScreens); });
        m_nScreens = count;
    }
    // A settings file: every field set apart, with the given dual-projector choice.
    CProjectorSetting Stored(int dual, int type) {
        CProjectorSetting s;
        s.m_projector_bk_color = 0x102030;
        s.m_projector_line_default_color = 0x00FF00;
        s.m_projector_line_width = 3;
        s.m_clr_closed_contour = 0x404040;
        s.m_clr_ruler = 0x0000FF;
        s.m_clr_airArea = 0x00FFFF;
        s.m_clr_grid = 0xFFFFFF;
        s.m_bProject_Grip_x = 1;
        s.m_dProject_Grip_x_step = 254.0;
        s.m_dProject_Grip_y_step = 127.0;
        s.m_dLayoutMode_move_step = 25.4;
        s.m_dGrip_move_step = 10.0;
        // Inside their ranges, as the shipped file has them.
        s.m_dLayoutMode_move_step_x = 10.0;
        s.m_dLayoutMode_rotate_step = 1.0;
        s.m_dLayoutMode_rotate_step_x = 10.0;
        s.m_dProjectArea_x = 1000.0;
        s.m_dProjectArea_y = 600.0;
        s.m_dGridSize = 200.0;
        s.m_iGridLineWidth = 2;
        s.m_iTextSize = 12;
        s.m_dProjector_offset_x = 5.0;
        s.m_dProjector_offset_y = -6.0;
        s.m_dProjector_offset_x_2 = 7.0;
        s.m_dProjector_offset_y_2 = 1500.0;
        // Row by row, this maps the table point (x, y) to the pixel (2x + 100, -2y + 900). The
        // table's origin falls on pixel (100, 900), and y is turned over because pixels count
        // downwards.
        const double h1[9] = {2, 0, 100, 0, -2, 900, 0, 0, 1};
        // A plain shift by (-50, 20), different from the first so that mixed-up projectors show.
        const double h2[9] = {1, 0, -50, 0, 1, 20, 0, 0, 1};
        std::copy(h1, h1 + 9, s.m_dHomographyData);
        std::copy(h2, h2 + 9, s.m_dHomographyData_2);
        // The choice of projector (0 the first, 1 the second) matters only while the dual setting
        // is on.
        s.m_bUsingDualProjector = dual;
        s.m_iDualProjectorType = type;
        // Monitor numbers count from 0, so 1 is the second display and 2 the third.
        s.m_iMonitorInex1 = 1;
        s.m_iMonitorInex2 = 2;
        return s;
    }
    void Store(const CProjectorSetting& s) {
        CProjectorSetting copy = s;
        ASSERT_TRUE(copy.SaveIni(CDialogProjector::SettingsPath()));
    }
    CDialogProjector& Open() {
        // The new dialog is built before the assignment destroys the previous one. References from
        // an earlier Open are dead after this line.
        dialog = std::make_unique<CDialogProjector>(nullptr, card);
        // Called directly: the controls are filled without a modal loop, so the test can go on
        // using them.
        dialog->OnInitDialog();
        return *dialog;
    }
    QString Text(int id) const {
        QWidget* w = dialog->GetDlgItem(id);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return edit->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return button->text();
        // A control that is neither an edit nor a button gives an empty text.
        return {};
    }
    void Type(int id, const QString& text) {
        qobject_cast<QLineEdit*>(dialog->GetDlgItem(id))->setText(text);
    }
    void Click(int id) { qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id))->click(); }
    bool Shown(int textId) const {
        const std::string text = GetLangText(textId).GetString();
        // Looks through every box recorded since the list was last cleared, so tests clear it just
        // before the step they check.
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const card_test::Box& b) { return b.text == text; });
    }
    // Windows are numbered from 1, while m_bProjecting counts from 0.
    static CDialogRealtimeDisplay* Window(int n) { return CDialogProjector::Display(n); }

    CRuviRIDoc doc;
    std::unique_ptr<CDialogProjector> dialog;
    int m_nScreens = 3;
};

// --- The settings file ------------------------------------------------------------------------

TEST_F(ProjectorDialog, LoadsConvertsAndSavesTheRecordByTheUnitAndTheProjectorChoice) {
    struct Case {
        const char* name;
        int unit, dual, type;
        const char *moveStep, *offsetX, *offsetY;
    };
    // In inches 25.4 mm reads 1, an offset of 5 mm reads 0.1969 and one of -6 mm reads -0.2362.
    // The second row has projector 2 chosen but the dual setting off, and must still show
    // projector 1's offsets.
    const Case cases[] = {
        {"mm, one projector", 0, 0, 1, "25.4", "5", "-6"},
        {"inch, one projector whatever the choice", 1, 0, 1, "1", "0.1969", "-0.2362"},
        // Projector 2's Y offset beyond 1000 is a damaged value: shown as 0.
        {"mm, second of two", 0, 1, 1, "25.4", "7", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit has to be set before the dialog is opened, since the fields are converted while
        // they are filled.
        g_iDisplayUnit = c.unit;
        Store(Stored(c.dual, c.type));
        Open();
        EXPECT_EQ(Text(1802), c.moveStep);
        EXPECT_EQ(Text(1819), c.offsetX);
        EXPECT_EQ(Text(1820), c.offsetY);
        Type(1819, "8");
        dialog->OnOK();
        CProjectorSetting saved;
        ASSERT_TRUE(saved.LoadIni(CDialogProjector::SettingsPath()));
        // The step went from mm to the display unit and back, and must come out unchanged.
        EXPECT_NEAR(saved.m_dLayoutMode_move_step, 25.4, 1e-9);
        // Only the offsets of the projector shown change; the other's stay.
        const bool second = c.dual != 0 && c.type != 0;
        // The 8 typed is in the display unit, so the file must hold 8 mm in the first row and
        // about 203.2 mm in the inch row.
        EXPECT_NEAR(second ? saved.m_dProjector_offset_x_2 : saved.m_dProjector_offset_x, UnitToMm(8), 1e-9);
        EXPECT_EQ(second ? saved.m_dProjector_offset_x : saved.m_dProjector_offset_x_2, second ? 5.0 : 7.0);
        // OK also copies the file to the backup folder.
        EXPECT_TRUE(fs::exists(CDialogProjector::BackupPath().GetString()));
        // OK hides the dialog and does not destroy it, so it is still valid here.
        EXPECT_TRUE(dialog->isHidden());
    }
}

// A language text crafted as a printf format reaches the message as a value only: the failed
// save of the settings and of their backup both name the reason in the built-in text.
TEST_F(ProjectorDialog, ACraftedFailedSaveTextIsNoFormat) {
    constexpr int kTextSaveFailed = 9989;
    ruviri::test::ReplaceLangText(kTextSaveFailed, ruviri::test::CraftedLangText());
    // Opened while the folders still exist, so that the blocked paths affect only the two saves.
    Open();
    for (const char* folder : {"KRVParameters", "Backup"}) {
        // A file where the folder should be: neither save can write.
        fs::remove_all(ruviri::test::ProgramFolder() / folder);
        ruviri::test::WriteFileBytes(ruviri::test::ProgramFolder() / folder, "x");
    }
    boxes.clear();
    dialog->SaveSettings();
    dialog->SaveSettingsBackup();
    // The folders come back before the checks, so that a failed check leaves none blocked.
    for (const char* folder : {"KRVParameters", "Backup"}) {
        fs::remove(ruviri::test::ProgramFolder() / folder);
        fs::create_directories(ruviri::test::ProgramFolder() / folder);
    }
    // One box for each save: a failed save of the settings must not keep the backup from reporting
    // its own failure.
    ASSERT_EQ(boxes.size(), 2u);
    for (const card_test::Box& box : boxes) {
        // rfind with start 0 looks only at the beginning, so this asks whether the text starts
        // with the built-in wording and not with the crafted one.
        EXPECT_EQ(box.text.rfind("The projector settings were not saved: ", 0), 0u) << box.text;
        EXPECT_GT(box.text.size(), std::string("The projector settings were not saved: ").size())
            << "the reason";
    }
}

TEST_F(ProjectorDialog, AFileWithoutItsMarkerAsksAndYesReadsTheBackup) {
    CProjectorSetting backup = Stored(0, 0);
    // The backup's 31 differs from the 9 in the main file, so the size shown tells which file was
    // read.
    backup.m_iTextSize = 31;
    ASSERT_TRUE(backup.SaveIni(CDialogProjector::BackupPath()));
    struct Case {
        const char* name;
        std::string mainFile;
        int answer;
        const char* textSize;
        bool logged;
    };
    // The marker decides whether a file counts as complete. Yes takes the backup; No keeps
    // whatever could be read from the main file and leaves a line in the log. The last row is 1
    // MiB of one control character, without a section or a key.
    const Case cases[] = {
        {"missing marker, yes", "[PROJECTORDATA]\nm_iTextSize=9\n", IDYES, "31", false},
        {"wrong marker, no", "[PROJECTORDATA]\nm_iTextSize=9\n[KRVPROJECTOR]\nm_iFileWriteOKVar=5\n", IDNO,
         "9", true},
        // A text size the file lacks is held at the least its range has.
        {"garbage, no", std::string(1 << 20, '\x07'), IDNO, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ruviri::test::WriteFileBytes(CDialogProjector::SettingsPath().GetString(), c.mainFile);
        boxes.clear();
        answers = {c.answer};
        // The log keeps growing over the rows, so only the difference across Open is compared.
        const int logged = LogCount(GetLangText(9980).GetString());
        Open();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().text, "file error");
        EXPECT_EQ(Text(1390), c.textSize);
        EXPECT_EQ(LogCount(GetLangText(9980).GetString()) - logged, c.logged ? 1 : 0);
    }
}

TEST_F(ProjectorDialog, RestoreTakesTheBackupAndKeepsAMonitorNumberOutsideTheList) {
    Store(Stored(0, 0));
    CProjectorSetting backup = Stored(0, 0);
    backup.m_iTextSize = 44;
    backup.m_iMonitorInex1 = 7;  // outside the three displays
    backup.m_iMonitorInex2 = 0;
    ASSERT_TRUE(backup.SaveIni(CDialogProjector::BackupPath()));
    Open();
    auto* combo1 = qobject_cast<QComboBox*>(dialog->GetDlgItem(1576));
    auto* combo2 = qobject_cast<QComboBox*>(dialog->GetDlgItem(1577));
    EXPECT_EQ(combo1->currentIndex(), 1);
    // Refusing must leave the fields as loaded, so the size stays 12 and not the backup's 44.
    answers = {IDNO};
    Click(1973);
    EXPECT_EQ(Text(1390), "12");
    answers = {IDYES};
    Click(1973);
    EXPECT_EQ(Text(1390), "44");
    // Monitor 7 does not exist among three displays, so the number in use stays and the combo and
    // the member still agree. The backup's other number, 0, is valid and is taken.
    EXPECT_EQ(combo1->currentIndex(), 1);
    EXPECT_EQ(dialog->m_iMonitorInex1, 1);
    EXPECT_EQ(combo2->currentIndex(), 0);
    EXPECT_EQ(dialog->m_iMonitorInex2, 0);
}

TEST_F(ProjectorDialog, TheShippedSettingsLoadWithoutQuestionAndStart) {
    fs::copy_file(ruviri::test::FixturePath("../data/KRVParameters/ProjectorPara.ini"),
                  CDialogProjector::SettingsPath().GetString(), fs::copy_options::overwrite_existing);
    // The fewest displays on which one projector may start.
    SetScreens(2);
    Open();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog->m_ProjectorSetting.m_iFileWriteOKVar, kFileWriteOkMarker);
    dialog->SetProjection(true, false);
    EXPECT_TRUE(dialog->m_bProjecting[0]);
    // The shipped matrix is the identity: until the calibration is done, table coordinates are
    // used as pixels.
    EXPECT_EQ(Window(1)->Settings().m_matHomography, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    dialog->SetProjection(false, true);
    // A record never calibrated (all zero) still starts, so that it can be calibrated.
    CProjectorSetting zero;
    // Everything else in the record stays at its defaults; only the display is chosen, so that the
    // start is not refused for that reason.
    zero.m_iMonitorInex1 = 1;
    Store(zero);
    Open();
    dialog->SetProjection(true, false);
    EXPECT_TRUE(dialog->m_bProjecting[0]);
    dialog->SetProjection(false, true);
}

// --- Displays, start and stop -----------------------------------------------------------------

TEST_F(ProjectorDialog, StartsAsManyWindowsAsTheDisplaysAllow) {
    struct Case {
        int screens, dual;
        bool first, second;
    };
    // One more display than projectors is needed. With two displays and the dual setting on,
    // neither window starts: the first is not started alone.
    const Case cases[] = {
        {1, 0, false, false}, {2, 0, true, false}, {2, 1, false, false}, {3, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screens << " screens, dual " << c.dual);
        SetScreens(c.screens);
        Store(Stored(c.dual, 0));
        Open();
        boxes.clear();
        dialog->SetProjection(true, false);
        EXPECT_EQ(Shown(1208), !c.first);
        EXPECT_EQ(dialog->m_bProjecting[0], c.first);
        EXPECT_EQ(dialog->m_bProjecting[1], c.second);
        // The global flags have to agree with the dialog's own, because code outside the dialog
        // sees only these.
        EXPECT_EQ(g_bProjector1On.load(), c.first);
        EXPECT_EQ(g_bProjector2On.load(), c.second);
        EXPECT_EQ(Window(1)->HasThread(), c.first);
        EXPECT_EQ(Window(2)->HasThread(), c.second);
        if (c.first) {
            // Window 1 covers exactly monitor number 1 (the second display).
            EXPECT_EQ(Window(1)->m_rcTarget, Screens(c.screens)[1].geometry);
            EXPECT_EQ(Window(1)->geometry(), Screens(c.screens)[1].geometry);
            const auto s = Window(1)->Settings();
            // The window gets the matrix and offsets of projector 1 straight from the record.
            EXPECT_EQ(s.m_matHomography, (std::array<double, 9>{2, 0, 100, 0, -2, 900, 0, 0, 1}));
            EXPECT_EQ(s.m_dOffsetX, 5.0);
            EXPECT_EQ(s.m_dOffsetY, -6.0);
        }
        if (c.second) {
            EXPECT_EQ(Window(2)->m_rcTarget, Screens(3)[2].geometry);
            EXPECT_EQ(Window(2)->Settings().m_dOffsetY, 1500.0);  // the record's value, in mm
        }
        dialog->SetProjection(false, false);
        // Checked without waiting: the stop must have ended the drawing threads by the time it
        // returns.
        EXPECT_FALSE(Window(1)->HasThread());
        EXPECT_FALSE(Window(2)->HasThread());
        EXPECT_FALSE(Window(1)->isVisible());
        EXPECT_FALSE(g_bProjector1On.load());
        EXPECT_FALSE(dialog->m_bProjecting[0] || dialog->m_bProjecting[1]);
    }
}

TEST_F(ProjectorDialog, StartRefusesABadMatrixAndAMonitorNumberBeyondTheList) {
    struct Case {
        const char* name;
        std::function<void(CProjectorSetting&)> spoil;
        int screensAtStart;
        bool logsMatrix;
    };
    // Each row changes the good record or the desktop in one place. Only the matrix is worth a log
    // line; a wrong monitor number just brings up the box.
    const Case cases[] = {
        {"NaN in the matrix", [](CProjectorSetting& s) { s.m_dHomographyData[4] = NAN; }, 3, true},
        {"monitor number 5", [](CProjectorSetting& s) { s.m_iMonitorInex1 = 5; }, 3, false},
        // The list is the one captured when the dialog opened: a display gone later is not read.
        {"list shrinks after opening", [](CProjectorSetting&) {}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreens(3);
        CProjectorSetting s = Stored(0, 0);
        c.spoil(s);
        Store(s);
        Open();
        // After Open on purpose: the dialog already holds its list of three displays, and the
        // start has to work from that one.
        SetScreens(c.screensAtStart);
        boxes.clear();
        const int logged = LogCount(GetLangText(9982).GetString());
        dialog->SetProjection(true, false);
        // Only the last row starts. It is the one whose record was left intact.
        const bool shouldStart = c.screensAtStart == 1;
        EXPECT_EQ(dialog->m_bProjecting[0], shouldStart);
        EXPECT_EQ(Shown(1208), !shouldStart);
        EXPECT_EQ(LogCount(GetLangText(9982).GetString()) - logged, c.logsMatrix ? 1 : 0);
        dialog->SetProjection(false, true);
    }
}

TEST_F(ProjectorDialog, SettingsReachTheWindowsInMillimetresWithTheUnitInch) {
    g_iDisplayUnit = 1;
    Store(Stored(1, 0));
    Open();
    // The record's 254 mm in the inch display.
    EXPECT_EQ(Text(1794), "10");
    dialog->SetProjection(true, true);
    for (int n : {1, 2}) {
        // However the dialog shows the values, the windows must get millimetres; a 10 here would
        // mean that the inch value slipped through.
        const auto s = Window(n)->Settings();
        EXPECT_NEAR(s.m_dGridStepX, 254.0, 1e-6);
        EXPECT_NEAR(s.m_dGridStepY, 127.0, 1e-6);
        EXPECT_EQ(s.m_clrBackground, 0x102030u);
        EXPECT_EQ(s.m_nGridLineWidth, 2);
        EXPECT_EQ(s.m_nNameSize, 12);
    }
    // The grid move buttons shift both grids by the step in mm; "设置" pushes the offsets of the
    // projector chosen to its window only.
    Type(1385, "1");
    // The step typed is 1 inch, so the two presses together shift the grids by 25.4 mm on each
    // axis, to the left and upwards.
    Click(1800);
    Click(1813);
    for (int n : {1, 2}) {
        EXPECT_NEAR(Window(n)->Settings().m_dGridOffsetX, -25.4, 1e-9);
        EXPECT_NEAR(Window(n)->Settings().m_dGridOffsetY, 25.4, 1e-9);
    }
    Type(1819, "2");
    Type(1793, "6");
    Type(1794, "1");
    Click(1661);
    // 2 inches typed give 50.8 mm, and only in window 1, whose projector is chosen. Window 2 keeps
    // its 7 but does take the new line width and grid step, which are common to both.
    EXPECT_NEAR(Window(1)->Settings().m_dOffsetX, 50.8, 1e-9);
    EXPECT_EQ(Window(2)->Settings().m_dOffsetX, 7.0);
    EXPECT_EQ(Window(2)->Settings().m_nLineWidth, 6);
    EXPECT_NEAR(Window(2)->Settings().m_dGridStepX, 25.4, 1e-9);
    dialog->SetProjection(false, true);
}

// --- The dialog's controls --------------------------------------------------------------------

TEST_F(ProjectorDialog, SwatchesFlagsAndChoiceReachTheWindows) {
    Store(Stored(1, 0));
    Open();
    // The swatches hold the record's numbers unchanged, as colour references.
    EXPECT_EQ(dialog->Swatch(1382)->GetColor(0), 0x102030u);
    EXPECT_EQ(dialog->Swatch(1386)->GetColor(0), 0x0000FFu);
    // Three displays: both combo boxes list "1", "2", "3".
    for (int id : {1576, 1577}) {
        auto* combo = qobject_cast<QComboBox*>(dialog->GetDlgItem(id));
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(2), "3");
    }
    dialog->SetProjection(true, true);
    // The colour chooser is answered when it opens.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == CColorDialog::kObjectName)
                if (auto* chooser = qobject_cast<QColorDialog*>(w)) {
                    // The colour has to be set before accepting, since the dialog takes over
                    // whatever is current when the chooser closes.
                    chooser->setCurrentColor(QColor(10, 20, 30));
                    chooser->accept();
                }
    });
    Click(1386);
    EXPECT_EQ(dialog->Swatch(1386)->GetColor(0), RGB(10, 20, 30));
    EXPECT_EQ(Window(1)->Settings().m_clrRuler, RGB(10, 20, 30));
    EXPECT_EQ(Window(2)->Settings().m_clrRuler, 0x0000FFu);  // the ruler is window 1's only
    // The record changes together with the window, so the next save keeps the colour.
    EXPECT_EQ(dialog->m_ProjectorSetting.m_clr_ruler, static_cast<int>(RGB(10, 20, 30)));
    Click(1815);
    EXPECT_EQ(Window(1)->Settings().m_bShowRuler, 1);
    EXPECT_EQ(Window(2)->Settings().m_bShowRuler, 0);
    Click(1818);
    Click(1797);
    Click(2086);
    // Unlike the ruler, these three switches have to reach both windows.
    for (int n : {1, 2}) {
        EXPECT_EQ(Window(n)->Settings().m_bShowZones, 1);
        EXPECT_EQ(Window(n)->Settings().m_bFillClosed, 1);
        EXPECT_EQ(Window(n)->Settings().m_bShowNames, 1);
    }

    // "#2" while window 2 projects: hidden, shown, hidden, shown; the same choice again: nothing.
    dialog->m_nBlinkStep = 20;
    int hides = 0;
    int shows = 0;
    // Counts how often window 2 is hidden and shown. It returns false for every event, so the
    // window still gets all of them and behaves as usual.
    struct Counter : QObject {
        int* h;
        int* s;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide)
                ++*h;
            if (e->type() == QEvent::Show)
                ++*s;
            return false;
        }
    } counter;
    counter.h = &hides;
    counter.s = &shows;
    Window(2)->installEventFilter(&counter);
    auto* second = qobject_cast<QRadioButton*>(dialog->GetDlgItem(1056));
    EXPECT_TRUE(second->isEnabled());
    second->click();
    // The blinking is driven by timers: four changes at 20 ms come to about 80 ms, so 150 ms leave
    // room for delays.
    QTest::qWait(150);
    EXPECT_EQ(hides, 2);
    EXPECT_EQ(shows, 2);
    EXPECT_TRUE(Window(2)->isVisible());
    EXPECT_EQ(Text(1819), "7");  // projector 2's offsets shown
    second->click();
    // Leaves a blink time to happen; a check straight after the click would pass even if one had
    // been started.
    QTest::qWait(80);
    EXPECT_EQ(hides, 2);
    Window(2)->removeEventFilter(&counter);

    // Arrow keys switch no radio button and move nothing.
    const auto before = Window(2)->Settings();
    // Each key goes to the radio button, where Qt would normally move the choice within the group,
    // and to the dialog itself.
    for (int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(second, &press);
        QApplication::sendEvent(dialog.get(), &press);
    }
    EXPECT_TRUE(second->isChecked());
    EXPECT_EQ(Window(2)->Settings().m_dGridOffsetX, before.m_dGridOffsetX);
    // The dual-projector box is refused while projecting, by the opener.
    CDialogProjector* slot = dialog.get();
    // The slot holds a dialog of this very card, so the opener keeps it and only brings its
    // controls up to date; here that disables the dual box.
    ruviri::ShowProjectorDialog(slot, card);
    EXPECT_FALSE(dialog->GetDlgItem(2036)->isEnabled());
    dialog->SetProjection(false, true);
    ruviri::ShowProjectorDialog(slot, card);
    EXPECT_TRUE(dialog->GetDlgItem(2036)->isEnabled());
    dialog->hide();
}

// The opener's slot keeps the dialog of one card: asked for another card, it ends the dialog it
// holds, with that dialog's projection, and makes one on the card asked for.
TEST_F(ProjectorDialog, TheOpenerMakesTheDialogAgainForAnotherCard) {
    Store(Stored(0, 0));
    CDialogProjector* slot = nullptr;
    ASSERT_TRUE(ruviri::ShowProjectorDialog(slot, card));
    ASSERT_NE(slot, nullptr);
    // A QPointer turns null when its object is deleted, so it can tell later whether the first
    // dialog is gone. A plain pointer could not.
    const QPointer<CDialogProjector> first = slot;
    ruviri::ShowProjectorDialog(slot, card);
    EXPECT_EQ(slot, first.data()) << "the same card keeps its dialog";
    // A running projection gives the opener something to stop when it changes cards.
    slot->SetProjection(true, false);
    ASSERT_TRUE(slot->m_bProjecting[0]);

    CNewMotionCard other;
    ASSERT_TRUE(ruviri::ShowProjectorDialog(slot, other));
    EXPECT_TRUE(first.isNull()) << "the first card's dialog ended";
    EXPECT_FALSE(g_bProjector1On.load()) << "and its projection with it";
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(&slot->Card(), &other);
    EXPECT_TRUE(slot->isVisible());
    // The opener leaves the dialog to the owner of the slot. It is deleted here, before the card
    // it refers to goes out of scope.
    delete slot;
}

TEST_F(ProjectorDialog, UnitLabelsFollowTheUnit) {
    // Inch comes first so that the loop ends with the unit back on mm.
    for (int unit : {1, 0}) {
        g_iDisplayUnit = unit;
        Open();
        int inch = 0;
        int mm = 0;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            inch += label->text() == "inch";
            mm += label->text() == "mm";
        }
        // Both counts are checked for each unit, so a single label left in the other unit fails
        // the test.
        EXPECT_EQ(inch > 0, unit == 1);
        EXPECT_EQ(mm > 0, unit == 0);
        dialog_test::SaveScreenshot(*dialog, unit == 1 ? "projector_dialog_inch" : "projector_dialog_mm");
    }
}

// --- Calibration ------------------------------------------------------------------------------

class ProjectorCalibration : public ProjectorDialog {
protected:
    void Start(double width, double height, double spacing, double offsetX = 5.0, double offsetY = -6.0) {
        // One projector only, with the offsets of the test written into its record, so that the
        // window gets them from the file as in normal use.
        CProjectorSetting stored = Stored(0, 0);
        stored.m_dProjector_offset_x = offsetX;
        stored.m_dProjector_offset_y = offsetY;
        Store(stored);
        Open();
        dialog->SetProjection(true, true);
        // A failed ASSERT ends only this helper; the calling test goes on.
        ASSERT_TRUE(dialog->m_bProjecting[0]);
        // The fields are the area's width and height, then the x and y of its lower corner (100,
        // 50), then the spacing of the crosses.
        Type(1806, QString::number(width));
        Type(1807, QString::number(height));
        Type(1808, "100");
        Type(1809, "50");
        Type(1389, QString::number(spacing));
    }
};

TEST_F(ProjectorCalibration, CornerButtonsTakeTheAreaFromTheMachinePosition) {
    Store(Stored(0, 0));
    Open();
    card.MoveAxis1By(100.0);
    card.MoveAxis2By(40.0);
    // Takes the present machine position as the lower corner. The second button takes the upper
    // one, and the area is filled in from the two.
    Click(1832);
    // The position is refreshed before it is read, so that the comparison uses the place where the
    // axes really stand and not the distances asked for.
    card.UpdatePositions();
    const CPoint3D lower = card.ReadMachinePosition();
    card.MoveAxis1By(300.0);
    card.MoveAxis2By(200.0);
    Click(1833);
    card.UpdatePositions();
    const CPoint3D upper = card.ReadMachinePosition();
    EXPECT_GT(upper.m_dX, lower.m_dX);
    EXPECT_DOUBLE_EQ(Text(1806).toDouble(), upper.m_dX - lower.m_dX);
    EXPECT_DOUBLE_EQ(Text(1807).toDouble(), upper.m_dY - lower.m_dY);
    EXPECT_DOUBLE_EQ(Text(1808).toDouble(), lower.m_dX);
    EXPECT_DOUBLE_EQ(Text(1809).toDouble(), lower.m_dY);
}

TEST_F(ProjectorCalibration, PatternOfCrossesAndItsRefusals) {
    // Not projecting: text 871 and nothing.
    Store(Stored(0, 0));
    // Opened without starting a projection, so that the pattern is refused.
    Open();
    Click(1810);
    EXPECT_TRUE(Shown(871));
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 0);

    Start(40, 600, 200);
    boxes.clear();
    Click(1810);
    // An area only 40 wide is too small for the crosses and is refused before any marker is made.
    EXPECT_TRUE(Shown(872));
    EXPECT_TRUE(Window(1)->m_arrMarkers.empty());

    Type(1806, "1000");
    // A spacing of 20 is below the least allowed; the pattern is still drawn, with the field
    // corrected.
    Type(1389, "20");
    boxes.clear();
    Click(1810);
    EXPECT_EQ(Text(1389), "50");  // raised to the smallest spacing
    Type(1389, "200");
    Click(1810);
    // The crosses keep 25 from the edge, which leaves 950 x 550. A spacing of at most 200 needs 5
    // steps of 190 across and 3 of 183.3 up: 6 columns of 4 crosses, 24 crosses of two strokes, 48
    // curves.
    ASSERT_EQ(doc.m_arrCurves.GetSize(), 48);  // the document was cleared first
    ASSERT_EQ(Window(1)->m_arrPoints1.size(), 48u);
    ASSERT_EQ(Window(1)->m_arrMarkers.size(), 48u);
    // Two marks per cross at its centre; the second column runs from the top down.
    const auto& marks = Window(1)->m_arrPoints1;
    EXPECT_DOUBLE_EQ(marks[0]->m_dX, 125);
    EXPECT_DOUBLE_EQ(marks[0]->m_dY, 75);
    EXPECT_DOUBLE_EQ(marks[1]->m_dX, 125);
    // Two marks per cross and four crosses per column put mark 8 at the start of the second
    // column. It lies at the top, at y = 625, because the columns are run alternately up and down.
    EXPECT_DOUBLE_EQ(marks[8]->m_dX, 125 + 190);
    EXPECT_NEAR(marks[8]->m_dY, 75 + 550, 1e-9);
    EXPECT_NEAR(marks[2]->m_dY, 75 + 550.0 / 3, 1e-9);
    // Each stroke is linked to the other stroke of its cross and shares its box.
    CCompoundCurve* first = doc.m_arrCurves[0];
    ASSERT_EQ(first->m_aiBoxLock.GetSize(), 1);
    // Curve 0 points to curve 1, the other stroke of the same cross.
    EXPECT_EQ(first->m_aiBoxLock[0], 1);
    // The centre at 125 plus half a cross, 25.
    EXPECT_DOUBLE_EQ(first->m_boxOriginal.m_dMaxX, 150);
    dialog->SetProjection(false, true);
}

// Maps a point through a 3 x 3 matrix stored row by row. The division by w is what brings in
// perspective; it is 1 everywhere when the last row is 0, 0, 1.
void Apply(const std::array<double, 9>& h, double x, double y, double& u, double& v) {
    const double w = h[6] * x + h[7] * y + h[8];
    u = (h[0] * x + h[1] * y + h[2]) / w;
    v = (h[3] * x + h[4] * y + h[5]) / w;
}

// Where a table point must be so that the present mapping (h0, then the offset) draws it at p.
void Inverse(const std::array<double, 9>& h0, double offX, double offY, double px, double py, double& x,
             double& y) {
    // h0 is affine here: solve the 2 x 2 system.
    const double u = px - offX - h0[2];
    const double v = py - offY - h0[5];
    // With the matrix 2, 0, 100, 0, -2, 900 and no offset, the pixel (300, 700) leaves u = 200 and
    // v = -200. The determinant is -4, which gives the table point (100, 100); mapping it forward
    // gives 300 and 700 again.
    const double det = h0[0] * h0[4] - h0[1] * h0[3];
    x = (h0[4] * u - h0[1] * v) / det;
    y = (-h0[3] * u + h0[0] * v) / det;
}

// The table point that the real projector lights with pixel (u, v).
void RealInverse(const std::array<double, 9>& h, double u, double v, double& x, double& y) {
    // The nine values are read row by row, the same layout that Apply uses.
    const cv::Matx33d inverse = cv::Matx33d(h.data()).inv();
    const cv::Vec3d t = inverse * cv::Vec3d(u, v, 1.0);
    // The inverse gives the point only up to a factor, so it has to be divided by its third
    // component.
    x = t[0] / t[2];
    y = t[1] / t[2];
}

TEST_F(ProjectorCalibration, CalibrationFitsTheProjectorTheOperatorMatched) {
    struct Case {
        const char* name;
        bool moveCurves;
        bool deleteOne;
        double offsetX, offsetY;  // the window's overall offset, pixels
    };
    const Case cases[] = {{"distorted projector, no offset", true, false, 0, 0},
                          {"distorted projector, offset 12, -7", true, false, 12, -7},
                          {"distorted projector, offset -30, 25", true, false, -30, 25},
                          {"nothing moved", false, false, 5, -6},
                          {"a cross stroke deleted", false, true, 5, -6}};
    // The same values as the first matrix in Stored, so this is what the window draws with before
    // the calibration.
    const std::array<double, 9> present{2, 0, 100, 0, -2, 900, 0, 0, 1};
    // Slightly turned, stretched and shifted, with small perspective terms in the last row, so a
    // fit that allowed only shift and scale would not reach the required accuracy.
    const std::array<double, 9> real{1.9, 0.04, 130, -0.02, -2.05, 920, 3e-5, -2e-5, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(1000, 600, 200, c.offsetX, c.offsetY);
        Click(1810);
        ASSERT_EQ(Window(1)->m_arrMarkers.size(), 48u);
        ASSERT_EQ(Window(1)->Settings().m_dOffsetX, c.offsetX);
        // Copied as numbers before anything is moved, since these are the places where the crosses
        // are really cut.
        std::vector<std::pair<double, double>> cut;
        for (CDot* mark : Window(1)->m_arrPoints1)
            cut.emplace_back(mark->m_dX, mark->m_dY);
        // The operator moves each projected cross until the window draws it (present mapping and
        // offset) where the real projector lights the cut cross.
        if (c.moveCurves)
            for (std::size_t i = 0; i < cut.size(); ++i) {
                double px, py, x, y;
                // The pixel that lights the cut cross. Inverse then finds where the marker must
                // lie for the present mapping to draw at that pixel.
                Apply(real, cut[i].first, cut[i].second, px, py);
                Inverse(present, c.offsetX, c.offsetY, px, py, x, y);
                // Move takes a distance, so the cut position is subtracted. Markers and points
                // belong together by their index.
                Window(1)->m_arrMarkers[i]->Move(x - cut[i].first, y - cut[i].second, 0);
            }
        if (c.deleteOne) {
            // The array holds plain pointers: the curve is deleted first, then its entry removed,
            // so that the document keeps no pointer to it. The other 47 no longer match the 48
            // points.
            delete doc.m_arrCurves[5];
            doc.m_arrCurves.RemoveAt(5);
        }
        // The cut step: confirmed, the dialog hides; the prompt's "cut finished" enables 1812.
        answers = {IDYES};
        EXPECT_FALSE(dialog->GetDlgItem(1812)->isEnabled());
        Click(1811);
        EXPECT_TRUE(dialog->isHidden());
        // Stands in for the prompt's "cut finished" button, which is not part of this test.
        dialog->EndCalibrationCut();
        EXPECT_TRUE(dialog->GetDlgItem(1812)->isEnabled());
        boxes.clear();
        answers = {IDYES};
        Click(1812);
        // Read from the running window, so the test sees what is projected and not only what was
        // saved.
        const auto fitted = Window(1)->Settings().m_matHomography;
        CProjectorSetting saved;
        ASSERT_TRUE(saved.LoadIni(CDialogProjector::SettingsPath()));
        if (c.deleteOne) {
            EXPECT_EQ(boxes.back().text, "FAIL");
            // A failed fit must change neither the window nor the file; the operator keeps the
            // mapping he had.
            EXPECT_EQ(fitted, present);
            EXPECT_EQ(saved.m_dHomographyData[2], 100.0);
            EXPECT_EQ(Window(1)->m_arrPoints1.size(), 48u);  // lists kept for another try
        } else {
            EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](auto& b) { return b.text == "FAIL"; }), 0);
            // Every table point of the area (a 10 mm grid), drawn by the calibrated window with
            // its offset, is lit by the real projector within 0.1 mm of where it lies; nothing
            // moved keeps the picture as it was.
            double worst = 0;
            // 101 x 61 points, edges included, far more than the 24 crosses the fit was made from,
            // so errors between the crosses count as well.
            for (double x = 100; x <= 1100; x += 10)
                for (double y = 50; y <= 650; y += 10) {
                    // MapToProjector overwrites its arguments, so the table point is kept in x and
                    // y for the comparison.
                    double drawnX = x, drawnY = y;
                    // The offset is applied here on top of the matrix, so the fit has to have
                    // taken it out; otherwise the rows with an offset would be wrong by that
                    // amount.
                    ASSERT_TRUE(projection::MapToProjector(Window(1)->Settings(), drawnX, drawnY));
                    if (c.moveCurves) {
                        double litX, litY;
                        // Turns the drawn pixel back into the place on the table that the real
                        // projector lights, so the error is measured in millimetres.
                        RealInverse(real, drawnX, drawnY, litX, litY);
                        worst = std::max(worst, std::hypot(litX - x, litY - y));
                    } else {
                        double u, v;
                        Apply(present, x, y, u, v);
                        // Without moved crosses there is no other projector to compare with: the
                        // pixel must be the old mapping's pixel plus the offset.
                        worst = std::max(worst, std::hypot(drawnX - u - c.offsetX, drawnY - v - c.offsetY));
                    }
                }
            // The limits are in different units: 0.1 mm on the table for a fitted projector, 0.01
            // pixel for an unchanged picture.
            EXPECT_LT(worst, c.moveCurves ? 0.1 : 0.01);
            std::printf("%s: worst %.4f %s\n", c.name, worst, c.moveCurves ? "mm" : "px");
            EXPECT_EQ(saved.m_dHomographyData[2], fitted[2]);
            EXPECT_TRUE(fs::exists(CDialogProjector::BackupPath().GetString()));
            EXPECT_TRUE(Window(1)->m_arrPoints1.empty());
            EXPECT_TRUE(Window(1)->m_arrMarkers.empty());
        }
        // Holds after success and failure alike: another try has to go through the cut step again.
        EXPECT_FALSE(dialog->GetDlgItem(1812)->isEnabled());
        dialog->SetProjection(false, true);
    }
}

TEST_F(ProjectorCalibration, CancelEmptiesTheListsAndLeavesTheCrosses) {
    Start(1000, 600, 200);
    Click(1810);
    // Called without a cut, to bring the dialog into the state in which the calibration can be
    // cancelled.
    dialog->EndCalibrationCut();
    Click(1817);
    EXPECT_TRUE(Window(1)->m_arrPoints1.empty());
    EXPECT_TRUE(Window(1)->m_arrPoints2.empty());
    EXPECT_TRUE(Window(1)->m_arrMarkers.empty());
    // Only the window's lists are emptied; the crosses are part of the document by now and stay
    // there.
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 48);
    EXPECT_FALSE(dialog->GetDlgItem(1817)->isEnabled());
    dialog->SetProjection(false, true);
}

}  // namespace

namespace {

// On a desktop of two displays (an X server with Xinerama, say), window 1 covers exactly the
// second one; a picture of each display is left beside the test results. Skipped elsewhere.
TEST_F(ProjectorDialog, OnTheRealDesktopWindowOneCoversTheSecondDisplay) {
    // Without a provider the dialog lists the displays Qt reports, which this test needs in place
    // of the made-up ones.
    SetProjectorScreenProvider({});
    if (QGuiApplication::platformName() != "xcb" || QGuiApplication::screens().size() < 2)
        GTEST_SKIP() << "needs an X desktop of two displays";
    CProjectorSetting s = Stored(0, 0);
    s.m_projector_bk_color = 0x0000FF;  // red
    s.m_iGridLineWidth = 3;
    Store(s);
    Open();
    dialog->SetProjection(true, true);
    ASSERT_TRUE(dialog->m_bProjecting[0]);
    QScreen* second = QGuiApplication::screens()[1];
    // Up to 50 rounds of 20 ms, about a second, for the drawing thread to deliver its first
    // picture.
    for (int i = 0; i < 50 && Window(1)->Picture().isNull(); ++i)
        QTest::qWait(20);
    // A little more time for the desktop to bring the window onto the screen, or the picture below
    // could still show what was there before.
    QTest::qWait(200);
    EXPECT_EQ(Window(1)->geometry(), second->geometry());
    EXPECT_EQ(Window(1)->screen(), second);
    int n = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        // Window 0 stands for the whole screen, so the picture shows what the display really
        // carries and not just the window's own content.
        const QPixmap shot = screen->grabWindow(0);
        const std::string name = "projector_screen_" + std::to_string(++n);
        EXPECT_TRUE(
            shot.save(QString::fromStdString(std::string(RUVIRI_SCREENSHOT_DIR) + "/" + name + ".png")));
    }
    dialog->SetProjection(false, true);
}

}  // namespace
