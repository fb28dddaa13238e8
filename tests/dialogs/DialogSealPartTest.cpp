// The seal part dialog: the dependent values after a click and after Enter, the placement of
// new, added and replaced parts in a real job with their marks and numbers, division and bridges,
// the library and the user library, the previews checked on their pictures, and the cost.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "dialogs/DialogSealPart.h"
#include "dialogs/DlgAdd2LibNameSelectiopn.h"
#include "dialogs/DlgSealAddBridgeInfo.h"
#include "dialogs/DlgSealConnection.h"
#include "dialogs/DlgSealPartInfoOutput.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/SealPartParaFile.h"
#include "tests/app/AppTestSupport.h"
#include "tests/dialogs/SealPartLibTestSupport.h"

namespace {

using namespace seal_lib_test;

// Operates the seal part dialog by typing into fields found by their numeric id and pressing its
// buttons, then checks the dialog's values, the parameter file, the curves in the document or the
// pixels of a preview. The fixture links a motion card to a document and resets the shared
// globals, the part counter and the parameter file, so part numbers start at 1 in each test. Typed
// text counts only after a click elsewhere, Enter or a button. Dialogs are mostly shown without
// blocking; where a call does block, the reaction is scheduled before it.
QLineEdit* Edit(QWidget& dialog, int id) {
    return dialog.findChild<QLineEdit*>(QString::number(id));
}

// Adds a card and a document to the library fixture, so placement, user library and message boxes
// can be tested together.
class SealPartDialogTest : public SealLibFixture {
protected:
    void SetUp() override {
        SealLibFixture::SetUp();
        ruviri::test::CopyDefaultData();
        // Comes after the default data is copied, so no parameter file is left even if the copy
        // brings one. A dialog would otherwise start with the values stored there.
        std::filesystem::remove(ParaFile());
        // 0 is millimetres; the inch test sets 1.
        g_iDisplayUnit = 0;
        // The lower left corner of the first part is placed on this origin, which the placement
        // test checks as (10, 20).
        m_card.m_Para.m_dTableOriginX = 10.0;
        m_card.m_Para.m_dTableOriginY = 20.0;
        // Ends up as the thickness of a part stored in the user library, although no test types it
        // there.
        m_card.m_Para.m_dMaterialThickness = 2.0;
        // New and added parts go into the document the card points at; without one the dialog
        // refuses with a message.
        m_card.m_pDoc = &m_doc;
        g_pMotionCard = &m_card;
        // Part numbers come from a counter shared by all dialogs. Unless it is reset, numbers
        // would depend on the tests that ran before.
        CDialogSealPart::SealPartCounter() = 0;
    }
    void TearDown() override {
        g_iDisplayUnit = 0;
        // The globals and the card point at members of the fixture, which end with the test, so
        // the links are cut before the base class cleans up.
        m_card.m_pDoc = nullptr;
        g_pMotionCard = nullptr;
        SealLibFixture::TearDown();
    }
    static std::string ParaFile() { return SealPartParaPath().GetString(); }

    // A shown dialog (not modal) with the values typed in.
    static void Open(CDialogSealPart& dialog) {
        // Showing the dialog without DoModal lets the test go on typing and checking while it is
        // open.
        dialog.OnInitDialog();
        dialog.show();
        QApplication::processEvents();
    }
    static void Type(CDialogSealPart& dialog, int id, const QString& text) {
        // Only puts the text into the field. The dependent values are worked out later, on a click
        // elsewhere or on Enter.
        Edit(dialog, id)->setText(text);
    }
    static void ClickElsewhere(CDialogSealPart& dialog) {
        // A real mouse click on the picture, which is how the dialog learns that the typing in a
        // field is over.
        QTest::mouseClick(dialog.findChild<QLabel*>(QString::number(CDialogSealPart::kPicture)),
                          Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    }
    static void PressEnter(CDialogSealPart& dialog, int id) {
        QTest::keyClick(Edit(dialog, id), Qt::Key_Return);
    }
    // A round part of D1 100, D3 60, D2 80, four holes of 10, one copy, gap g.
    static void TypeRoundPart(CDialogSealPart& dialog, const char* name, const char* gap = "5") {
        dialog.findChild<QLineEdit*>("1397")->setText(name);
        // Control ids in order: outer diameter, inner diameter, hole circle, hole diameter, hole
        // count, hole angle, gap between parts, and the numbers of copies in x and y.
        for (auto [id, text] : {std::pair{1387, "100"},
                                {1389, "60"},
                                {1388, "80"},
                                {1385, "10"},
                                {1386, "4"},
                                {1384, "90"},
                                {1383, gap},
                                {1390, "1"},
                                {1391, "1"}})
            Type(dialog, id, text);
    }
    std::vector<CCompoundCurve*> CurvesOfPart(int number) {
        std::vector<CCompoundCurve*> curves;
        // The curves stay in the document and the result merely points at them, so it has to be
        // collected again after a part was replaced.
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i)
            if (m_doc.m_arrCurves[i]->m_iSealPartNo == number)
                curves.push_back(m_doc.m_arrCurves[i]);
        return curves;
    }
    static CBox3D Box(const std::vector<CCompoundCurve*>& curves) {
        CBox3D box;
        // Starts inside out, with minima above and maxima below any real coordinate, so the first
        // curve sets all four sides. For an empty list it stays that way and the width is
        // negative.
        box.Set(1e9, -1e9, 1e9, -1e9, 0, 0);
        for (CCompoundCurve* curve : curves) {
            const CBox3D b = curve->GetBoundingRect(true);
            box.Set(std::min(box.m_dMinX, b.m_dMinX), std::max(box.m_dMaxX, b.m_dMaxX),
                    std::min(box.m_dMinY, b.m_dMinY), std::max(box.m_dMaxY, b.m_dMaxY), 0, 0);
        }
        return box;
    }

    // Both live as long as one test; SetUp links the card to the document.
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
};

// Angle and hole count must fit one full turn. A typed angle gives a whole count, and the angle is
// then corrected to 360 / count; a typed count gives the angle directly.
TEST_F(SealPartDialogTest, RoundAngleAndHoleCountFollowEachOther) {
    CDialogSealPart dialog(nullptr, m_card);
    // Set before opening: with no parameter file to load, these are the values the dialog starts
    // from.
    dialog.m_values.m_circle_angle = 60;
    dialog.m_values.m_circle_count = 6;
    dialog.m_iSealPartShape = 0;
    Open(dialog);
    Type(dialog, 1384, "50");
    ClickElsewhere(dialog);
    // 360 / 50 = 7.2 becomes 7 holes, and 360 / 7 = 51.428571 replaces the typed 50.
    EXPECT_EQ(dialog.m_values.m_circle_count, 7);
    EXPECT_NEAR(dialog.m_values.m_circle_angle, 51.428571, 1e-6);
    EXPECT_EQ(Edit(dialog, 1386)->text(), "7");

    Type(dialog, 1386, "8");
    ClickElsewhere(dialog);
    // 360 / 8 = 45.
    EXPECT_DOUBLE_EQ(dialog.m_values.m_circle_angle, 45.0);
    EXPECT_EQ(Edit(dialog, 1384)->text(), "45");

    // A change of 0.05 degree: nothing on a click, everything on Enter.
    Type(dialog, 1384, "45.05");
    ClickElsewhere(dialog);
    EXPECT_EQ(dialog.m_values.m_circle_count, 8);
    EXPECT_EQ(Edit(dialog, 1384)->text(), "45.05");
    // Again 0.05 away from the value before, but confirmed with Enter. 360 / 45.1 = 7.98 gives 7
    // and not 8, so the count is cut off and not rounded.
    Type(dialog, 1384, "45.1");
    PressEnter(dialog, 1384);
    EXPECT_EQ(dialog.m_values.m_circle_count, 7);
    EXPECT_NEAR(dialog.m_values.m_circle_angle, 51.428571, 1e-6);
    EXPECT_TRUE(dialog.isVisible()) << "Enter does not close the dialog";

    // No angle and no holes are left as typed.
    Type(dialog, 1384, "0");
    ClickElsewhere(dialog);
    EXPECT_EQ(dialog.m_values.m_circle_count, 7);
    EXPECT_EQ(dialog.m_values.m_circle_angle, 0.0);
}

// The holes of one side share the span between the two edge distances: count = span / pitch + 1
// and pitch = span / (count - 1). Changing one of the two recomputes the other, separately for
// width and length.
TEST_F(SealPartDialogTest, RectangleHoleCountsAndPitchesFollowEachOther) {
    CDialogSealPart dialog(nullptr, m_card);
    dialog.m_iSealPartShape = 1;
    Open(dialog);
    // The start values already agree: width (100 - 2 * 10) / 10 + 1 = 9 holes, length (200 - 2 *
    // 20) / 16 + 1 = 11 holes. Each later step therefore has a single changed field.
    for (auto [id, text] : {std::pair{1402, "100"},
                            {1394, "10"},
                            {1399, "10"},
                            {1401, "9"},
                            {1392, "200"},
                            {1395, "20"},
                            {1393, "16"},
                            {1406, "11"}})
        Type(dialog, id, text);
    ClickElsewhere(dialog);
    Type(dialog, 1399, "20");
    ClickElsewhere(dialog);
    // 80 / 20 + 1 = 5.
    EXPECT_EQ(dialog.m_values.m_rect_width_count, 5);
    EXPECT_DOUBLE_EQ(dialog.m_values.m_rect_width_distance_2, 20.0);
    Type(dialog, 1401, "3");
    ClickElsewhere(dialog);
    // Three holes leave two spaces: 80 / 2 = 40.
    EXPECT_DOUBLE_EQ(dialog.m_values.m_rect_width_distance_2, 40.0);
    EXPECT_EQ(Edit(dialog, 1399)->text(), "40");
    // The length direction: span 200 - 2 * 20 = 160.
    Type(dialog, 1393, "40");
    PressEnter(dialog, 1393);
    // 160 / 40 + 1 = 5; with 3 holes below, 160 / 2 = 80.
    EXPECT_EQ(dialog.m_values.m_rect_length_count, 5);
    EXPECT_DOUBLE_EQ(dialog.m_values.m_rect_length_distance_2, 40.0);
    Type(dialog, 1406, "3");
    ClickElsewhere(dialog);
    EXPECT_DOUBLE_EQ(dialog.m_values.m_rect_length_distance_2, 80.0);
    // An overall size changed by a click recomputes the pitch; a pitch of 0 is left alone.
    Type(dialog, 1392, "240");
    ClickElsewhere(dialog);
    // The count of 3 is kept and the pitch follows the new size: (240 - 2 * 20) / 2 = 100.
    EXPECT_DOUBLE_EQ(dialog.m_values.m_rect_length_distance_2, 100.0);
    Type(dialog, 1393, "0");
    ClickElsewhere(dialog);
    EXPECT_EQ(dialog.m_values.m_rect_length_count, 3);
}

// Runs the three ways a part enters a job, one after the other on the same document: New clears
// the job, Add places beside what is there, Modify removes one part and places its successor. Each
// uses a dialog of its own, so values pass from one to the next through the parameter file.
TEST_F(SealPartDialogTest, NewAddAndModifyPlaceAndMarkTheParts) {
    // A foreign curve that New has to clear away; it would otherwise make 7 curves.
    m_doc.AppendCurve(app_test::MakeRectangle(500, 500, 520, 520));
    {
        CDialogSealPart dialog(nullptr, m_card);
        Open(dialog);
        TypeRoundPart(dialog, "RING-A");
        // Button 1 is New, 3 is Add and 6 is Modify; 6 takes the place of 3 when the dialog is
        // opened on an existing part.
        dialog.findChild<QPushButton*>("1")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const std::vector<CCompoundCurve*> first = CurvesOfPart(1);
    ASSERT_EQ(first.size(), 6u) << "outer, inner and four holes";
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 6) << "the job was cleared";
    const CBox3D box1 = Box(first);
    EXPECT_NEAR(box1.m_dMinX, 10.0, 1e-6);
    EXPECT_NEAR(box1.m_dMinY, 20.0, 1e-6);
    // Each curve carries the part's name as its layer and a record of the part, so Modify can
    // later start from any one of them.
    for (CCompoundCurve* curve : first) {
        EXPECT_EQ(std::string(curve->m_strLayer.GetString()), "RING-A");
        EXPECT_EQ(curve->m_bSealPart, 1);
        EXPECT_EQ(curve->SealPartPara().m_circle_diameter_1, 100.0);
        EXPECT_EQ(std::string(curve->SealPartPara().m_name.GetString()), "RING-A");
    }
    {
        CDialogSealPart dialog(nullptr, m_card);
        Open(dialog);
        EXPECT_EQ(Edit(dialog, 1387)->text(), "100") << "the file keeps the last part";
        dialog.findChild<QLineEdit*>("1397")->setText("RING-B");
        dialog.findChild<QPushButton*>("3")->click();
    }
    const CBox3D box2 = Box(CurvesOfPart(2));
    // Part 1 reaches from x = 10 to 110, so with the gap of 5 the second part starts at 115, on
    // the same lower edge.
    EXPECT_NEAR(box2.m_dMinX, box1.m_dMaxX + 5.0, 1e-6);
    EXPECT_NEAR(box2.m_dMinY, box1.m_dMinY, 1e-6);

    // Modify part 2 (the rightmost): placed right of everything before the removal, number 3.
    m_doc.m_nCurrentSealPart = 2;
    // A copy, because the curve that holds the record is removed by the modify itself.
    const CSealPartPara record = CurvesOfPart(2).front()->SealPartPara();
    {
        CDialogSealPart dialog(record, nullptr, m_card);
        Open(dialog);
        EXPECT_FALSE(dialog.findChild<QPushButton*>("3")->isVisible());
        EXPECT_TRUE(dialog.findChild<QPushButton*>("6")->isVisible());
        EXPECT_FALSE(dialog.findChild<QWidget*>("1055")->isEnabled());
        Type(dialog, 1387, "120");
        dialog.findChild<QPushButton*>("6")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(CurvesOfPart(2).empty());
    // The counter runs on, so the replacement gets number 3 and the number 2 is not used again.
    const CBox3D box3 = Box(CurvesOfPart(3));
    // The boxes come from the circles' vertices.
    EXPECT_NEAR(box3.m_dMinX, box2.m_dMaxX + 5.0, 1e-3);
    EXPECT_NEAR(box3.m_dMaxX - box3.m_dMinX, 120.0, 1e-3);
    // Six curves of part 1 and six of part 3. The loop checks that the indexes were renumbered
    // without a hole after the removal.
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 12);
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i)
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_iIndex, i);
}

// The document's check opens the dialog for that document: the modify replaces the part there,
// whichever document the card points at meanwhile.
TEST_F(SealPartDialogTest, TheCheckReplacesThePartInTheDocumentItIsOpenedFor) {
    {
        // Puts part 1 into m_doc first, so the check has something to replace.
        CDialogSealPart dialog(nullptr, m_card);
        Open(dialog);
        TypeRoundPart(dialog, "RING");
        dialog.findChild<QPushButton*>("1")->click();
    }
    ASSERT_EQ(CurvesOfPart(1).size(), 6u);
    CRuviRIDoc elsewhere;
    // From here the card leads to another document; a modify that followed the card would change
    // that one and leave part 1 in place.
    m_card.m_pDoc = &elsewhere;
    m_doc.m_nCurrentSealPart = 1;
    const CSealPartPara record = CurvesOfPart(1).front()->SealPartPara();
    bool opened = false;
    // Queued before the call below, because that one blocks until the dialog closes. The timer
    // fires inside the dialog's own event loop, and the captured locals are still alive then.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDialogSealPart*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            // If some other window is in front, it is closed so the blocked call can return.
            // opened then stays false and the assertion reports it.
            if (QWidget* open = QApplication::activeModalWidget())
                open->close();
            return;
        }
        opened = true;
        Type(*dialog, 1387, "120");
        dialog->findChild<QPushButton*>("6")->click();
    });
    ruviri::RunSealPartDialog(record, nullptr, m_doc, m_card);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(CurvesOfPart(1).empty()) << "the part was replaced";
    // The replacement takes the next number, 2, in the document the dialog was opened for.
    const std::vector<CCompoundCurve*> replaced = CurvesOfPart(2);
    ASSERT_EQ(replaced.size(), 6u);
    const CBox3D box = Box(replaced);
    EXPECT_NEAR(box.m_dMaxX - box.m_dMinX, 120.0, 1e-3);
    EXPECT_EQ(elsewhere.m_arrCurves.GetSize(), 0);
}

// Typed lengths are in inches while the job is in millimetres. Both the size and the gap must be
// converted: 4 * 25.4 = 101.6 and 0.5 * 25.4 = 12.7.
TEST_F(SealPartDialogTest, AnInchGapMovesTheNextPartByItsMillimetres) {
    g_iDisplayUnit = 1;
    CDialogSealPart dialog(nullptr, m_card);
    Open(dialog);
    TypeRoundPart(dialog, "INCH", "0.5");
    // Replaces the diameters of the helper, which would be 100, 60, 80 and 10 inches here.
    Type(dialog, 1387, "4");
    Type(dialog, 1389, "2");
    Type(dialog, 1388, "3");
    Type(dialog, 1385, "0.25");
    // Taking over the typed values comes first; the two calls after it then place the part from
    // them.
    ASSERT_TRUE(dialog.SaveSealPartPara());
    ASSERT_TRUE(dialog.AddSealPartToJob(0));
    ASSERT_TRUE(dialog.AddSealPartToJob(1));
    const CBox3D a = Box(CurvesOfPart(1));
    const CBox3D b = Box(CurvesOfPart(2));
    EXPECT_NEAR(a.m_dMaxX - a.m_dMinX, 101.6, 1e-6);
    // The distance between the two boxes is the gap alone, so an unconverted 0.5 would show here.
    EXPECT_NEAR(b.m_dMinX - a.m_dMaxX, 12.7, 1e-6);
}

// A part must be accepted before New clears the job. With the opposite order a typing mistake
// would cost the operator the existing curves.
TEST_F(SealPartDialogTest, ARefusedPartOrNoJobLeavesTheJobAndTheDialogOpen) {
    m_doc.AppendCurve(app_test::MakeRectangle(500, 500, 520, 520));
    CDialogSealPart dialog(nullptr, m_card);
    Open(dialog);
    TypeRoundPart(dialog, "BAD");
    // An outer diameter of 0 cannot be cut, so the part is refused.
    Type(dialog, 1387, "0");
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1) << "a refused new job keeps the old one";
    ASSERT_FALSE(boxes.empty());
    // Emptied so the count below covers the second refusal alone.
    boxes.clear();
    m_card.m_pDoc = nullptr;
    // The part is valid again, which leaves the lacking document as the only reason to refuse.
    Type(dialog, 1387, "100");
    dialog.findChild<QPushButton*>("3")->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetLangText(CDialogSealPart::kTextNoDocument).GetString());
}

// New, Add and Modify on a parameter file that cannot be written say so with the file, every
// time, leave the job as it was and keep the dialog open.
TEST_F(SealPartDialogTest, NewAddOrModifyOnAReadOnlyFileIsShownAndChangesNoJob) {
    namespace fs = std::filesystem;
    m_doc.AppendCurve(app_test::MakeRectangle(500, 500, 520, 520));
    // Known content, so the end of the test can show that the file was not touched.
    ruviri::test::WriteFileBytes(ParaFile(), "old");
    fs::permissions(ParaFile(), fs::perms::owner_read, fs::perm_options::replace);
    // New, Add and Modify in turn. Each gets a fresh dialog, while the document and the locked
    // file stay the same throughout.
    for (const char* button : {"1", "3", "6"}) {
        SCOPED_TRACE(button);
        const bool modify = std::string(button) == "6";
        m_doc.m_nCurrentSealPart = modify ? 1 : 0;
        CSealPartPara record;
        // Modify needs the constructor that takes a record, so the dialog is made on the heap,
        // where both forms fit one variable.
        auto owned = modify ? std::make_unique<CDialogSealPart>(record, nullptr, m_card)
                            : std::make_unique<CDialogSealPart>(nullptr, m_card);
        CDialogSealPart& dialog = *owned;
        Open(dialog);
        TypeRoundPart(dialog, "RING");
        // Pressed twice, because a message shown only the first time would leave the operator
        // believing that the second press had worked.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            boxes.clear();
            dialog.findChild<QPushButton*>(button)->click();
            EXPECT_TRUE(dialog.isVisible()) << attempt;
            ASSERT_EQ(boxes.size(), 1u) << attempt;
            EXPECT_NE(boxes[0].find(ParaFile()), std::string::npos) << boxes[0];
        }
        // The rectangle is still the only curve, so saving the parameters has to come before the
        // job is changed, also for New.
        EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    }
    EXPECT_EQ(ruviri::test::ReadFileBytes(ParaFile()), "old");
    // Write permission is given back so that later tests can replace the file.
    fs::permissions(ParaFile(), fs::perms::owner_write, fs::perm_options::add);
}

// Division and bridges belong to the round shape and exclude each other. Either one limits the
// dialog to a single copy and enables button 1977, which opens the window that fits the chosen
// option.
TEST_F(SealPartDialogTest, DivisionAndBridgesOnlyForARoundPart) {
    CDialogSealPart dialog(nullptr, m_card);
    dialog.m_iSealPartShape = 1;
    Open(dialog);
    auto* division = dialog.findChild<QCheckBox*>("1976");
    auto* bridge = dialog.findChild<QCheckBox*>("2114");
    division->click();
    // The click would tick the box; the dialog takes the tick back because the shape is a
    // rectangle.
    EXPECT_FALSE(division->isChecked());
    EXPECT_FALSE(std::filesystem::exists(ParaFile())) << "nothing is saved";

    // Switches to the round shape, after which the same click is accepted.
    dialog.findChild<QRadioButton*>("1054")->click();
    // Values other than 1, so the reset of both copy counts can be seen.
    Type(dialog, 1390, "3");
    Type(dialog, 1391, "2");
    division->click();
    EXPECT_TRUE(division->isChecked());
    EXPECT_EQ(Edit(dialog, 1390)->text(), "1");
    EXPECT_EQ(Edit(dialog, 1391)->text(), "1");
    EXPECT_FALSE(Edit(dialog, 1390)->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1977")->isEnabled());
    CSealPartPara read;
    // Ticking the box is enough to write the file; no other button was pressed in between.
    ASSERT_EQ(LoadSealPartPara(read, ParaFile().c_str()), SealPartFileState::Loaded);
    EXPECT_TRUE(read.m_circle_division);

    // Ticking the bridge unticks the division, and the next press of 1977 opens the bridge window
    // instead of the connection window.
    bridge->click();
    EXPECT_TRUE(bridge->isChecked());
    EXPECT_FALSE(division->isChecked());
    dialog.findChild<QPushButton*>("1977")->click();
    EXPECT_TRUE(dialog.BridgeDialog()->isVisible());
    EXPECT_FALSE(dialog.ConnectionDialog()->isVisible());
    // With both options off the copy fields are free again and 1977 has nothing left to open.
    bridge->click();
    EXPECT_TRUE(Edit(dialog, 1390)->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("1977")->isEnabled());
}

// The connection window edits the same record as the seal part dialog. Its preview button carries
// the values into that record, and OK is what writes them to the file.
TEST_F(SealPartDialogTest, TheConnectionDialogWritesTheRecordAndAsksForAPreview) {
    CDialogSealPart dialog(nullptr, m_card);
    Open(dialog);
    CDlgSealConnection* connection = dialog.ConnectionDialog();
    ASSERT_NE(connection, nullptr);
    auto* type = connection->findChild<QComboBox*>("1576");
    // The connection type decides which fields apply. Type 1 is chosen first so that going back to
    // 0 is a real change; a combo box gives no signal when its index stays the same.
    type->setCurrentIndex(1);
    EXPECT_FALSE(Edit(*connection, 1385)->isEnabled());
    EXPECT_TRUE(Edit(*connection, 1386)->isEnabled());
    type->setCurrentIndex(0);
    EXPECT_TRUE(Edit(*connection, 1385)->isEnabled());
    EXPECT_FALSE(Edit(*connection, 1389)->isEnabled());
    int previews = 0;
    QObject::connect(connection, &CDlgSealConnection::previewRequested, [&] { ++previews; });
    // Ids repeat between the windows: 1383 is the division's angle gap here, but the gap between
    // parts in the seal part dialog.
    Edit(*connection, 1383)->setText("45");
    connection->findChild<QPushButton*>("1916")->click();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(dialog.Para().m_circle_division_angle_gap, 45.0);
    EXPECT_FALSE(std::filesystem::exists(ParaFile())) << "only OK writes the file";
    connection->findChild<QPushButton*>("1")->click();
    CSealPartPara read;
    ASSERT_EQ(LoadSealPartPara(read, ParaFile().c_str()), SealPartFileState::Loaded);
    EXPECT_EQ(read.m_circle_division_angle_gap, 45.0);
    EXPECT_EQ(read.m_circle_division_type, 0);
}

// The library writes a chosen entry straight into the shared record, so closing it with a cancel
// does not undo the choice. The dialog therefore has to reload its own values after every kind of
// ending.
TEST_F(SealPartDialogTest, TheLibraryButtonTakesTheRoundValuesBackWhateverItAnswers) {
    CDialogSealPart dialog(nullptr, m_card);
    Open(dialog);
    // Changing Para() stands in for a double-click in the library. m_values and the fields still
    // hold the old numbers until OnDatabase returns.
    dialog.Para().m_circle_diameter_1 = 222;
    dialog.Para().m_circle_count = 12;
    dialog.Para().m_name = "FROM-LIB";
    // Arranged beforehand because OnDatabase blocks while the library is open.
    dialog_test::WhenOpen([](QDialog& library) { library.reject(); });
    dialog.OnDatabase();
    EXPECT_EQ(dialog.m_values.m_circle_diameter_1, 222.0);
    EXPECT_EQ(Edit(dialog, 1387)->text(), "222");
    EXPECT_EQ(Edit(dialog, 1386)->text(), "12");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1397")->text(), "FROM-LIB");
}

// A part for a new user library needs two names, asked one after the other. The library name alone
// must not create an empty group.
TEST_F(SealPartDialogTest, StoringInANewUserLibraryNeedsAPartName) {
    WriteLib(SealLibKind::User, Group("OLD", Entry("P0")) + "USER_LIB_END\r\n");
    CDialogSealPart dialog(nullptr, m_card);
    Open(dialog);
    TypeRoundPart(dialog, "X");
    // Picks the last item of the choice window, the one for a new library, behind the existing
    // group OLD. It is called again before each OnAddToDatabase, since each of them opens a new
    // choice window.
    auto chooseNew = [] {
        dialog_test::WhenOpen([](QDialog& choice) {
            auto* combo = choice.findChild<QComboBox*>("1576");
            EXPECT_EQ(combo->count(), 2);
            EXPECT_EQ(combo->itemText(1).toStdString(), "新添加...");
            combo->setCurrentIndex(1);
            choice.findChild<QPushButton*>("1")->click();
        });
    };
    chooseNew();
    // First the library name, then the part name, in the order the prompts come.
    answers = {{true, "NEWLIB"}, {true, ""}};
    dialog.OnAddToDatabase();
    EXPECT_EQ(UserFileAsRead(), "OLD[P0]") << "an empty part name stores nothing";
    chooseNew();
    answers = {{true, "NEWLIB"}, {true, "P1"}};
    dialog.OnAddToDatabase();
    // The new group is added behind OLD, with the placeholder after its part. OLD is written back
    // as it was read, without one.
    EXPECT_EQ(UserFileAsRead(), "OLD[P0]|NEWLIB[P1,FOR_VOID]");
    CSealLib library;
    ReadSealLibFile(SealLibKind::User, UserFile(), library);
    // The outer diameter is the typed 100. The thickness of 2 was not typed; it matches the card's
    // material thickness from SetUp.
    EXPECT_EQ(library[1].m_entries[0].m_dD2, 100.0);
    EXPECT_EQ(library[1].m_entries[0].m_dT, 2.0);
}

// Pixel colours of the previews.
const QRgb kWhite = qRgb(255, 255, 255);
// The fill of the part's face, the same in single and array pictures.
const QRgb kBody = qRgb(0x90, 0xCB, 0xD2);
// Outlines, cut lines and bridge lines are drawn in this colour; the check allows them a pixel of
// tolerance.
const QRgb kRed = qRgb(255, 0, 0);

// One picture: set prepares a dialog that is not opened, array chooses the picture of all copies,
// and pixels lists points of the 200 x 150 image with the colour expected there.
struct PreviewCase {
    const char* name;
    std::function<void(CDialogSealPart&)> set;
    bool array;
    std::vector<std::pair<QPoint, QRgb>> pixels;
};

class SealPartPreviewTest : public SealPartDialogTest, public ::testing::WithParamInterface<PreviewCase> {};

// The common round part of the cases. Cases that build on it call it first and then change what
// they test, as it overwrites the shape and the diameters.
void RoundPart(CDialogSealPart& d) {
    d.m_iSealPartShape = 0;
    d.m_values.m_circle_diameter_1 = 100;
    d.m_values.m_circle_diameter_3 = 60;
    d.m_values.m_circle_diameter_2 = 80;
    d.m_values.m_circle_diameter = 10;
    d.m_values.m_circle_count = 4;
    d.m_values.m_circle_angle = 90;
}

TEST_P(SealPartPreviewTest, PicturesShowThePart) {
    CDialogSealPart dialog(nullptr, m_card);
    GetParam().set(dialog);
    // The painting function is handed over as a member pointer and draws into an image, so no
    // window is needed and the size is fixed.
    const QImage image = dialog.PaintPreview(
        GetParam().array ? &CDialogSealPart::PaintArrayPreview
                         : (dialog.m_iSealPartShape == 0 ? &CDialogSealPart::PaintRoundSealPreview
                                                         : &CDialogSealPart::PaintRectSealPreview),
        200, 150);
    // An outline is found within a pixel of where it is computed; fills are checked exactly.
    auto near = [&image](QPoint point, QRgb colour) {
        // Looks at the point and its eight neighbours, so the points in the table have to lie at
        // least one pixel inside the image.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixel(point + QPoint(dx, dy)) == colour)
                    return true;
        return false;
    };
    for (const auto& [point, colour] : GetParam().pixels) {
        // Red points go through the tolerant search. The others are compared as colour names,
        // which gives readable text such as #90cbd2 on a failure.
        if (colour == kRed)
            EXPECT_TRUE(near(point, colour)) << GetParam().name << " at " << point.x() << "," << point.y();
        else
            EXPECT_EQ(QColor(image.pixel(point)).name().toStdString(), QColor(colour).name().toStdString())
                << GetParam().name << " at " << point.x() << "," << point.y();
    }
}

// In the round case s = (150 - 10) / 100 = 1.4. The outer circle has radius 70, the opening 30 *
// 1.4 = 42 and the hole circle 40 * 1.4 = 56, which puts a hole centre at (156, 75) with its edge
// at 163. (166, 75) lies between that edge and the rim, and (65, 40) is 49.5 from the centre, on
// the face between two holes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SealPartPreviewTest,
    ::testing::Values(
        // s = 1.4: outer circle 140 across about (100, 75), holes of radius 7 at 56 from the centre.
        PreviewCase{"round",
                    RoundPart,
                    false,
                    {{{100, 75}, kWhite},
                     {{29, 75}, kRed},
                     {{170, 75}, kRed},
                     {{100, 5}, kRed},
                     {{26, 75}, kWhite},
                     {{156, 75}, kWhite},
                     {{100, 131}, kWhite},
                     {{44, 75}, kWhite},
                     {{100, 19}, kWhite},
                     {{163, 75}, kRed},
                     {{156, 68}, kRed},
                     {{166, 75}, kBody},
                     {{65, 40}, kBody}}},
        // Segment angle 0: 30-degree segments (y mirrored): a line at 30 degrees, none at 15.
        PreviewCase{"division every 30 degrees",
                    [](CDialogSealPart& d) {
                        // (148, 47) is 48 right and 28 above the centre, at about 30 degrees and
                        // radius 56, so it lies on a cut. (154, 60) is at about 15 degrees with a
                        // similar radius and has to stay plain face.
                        RoundPart(d);
                        d.m_circle_division = 1;
                        d.Para().m_circle_division_angle_gap = 0;
                        d.Para().m_circle_division_angle = 0;
                        d.Para().m_circle_division_type = 0;
                    },
                    false,
                    {{{148, 47}, kRed}, {{154, 60}, kBody}}},
        // A division angle of 120 is drawn as 90: the first cut runs level from (100, 33) to (44, 33).
        PreviewCase{"division angle above 90",
                    [](CDialogSealPart& d) {
                        // The end (44, 33) is 56 left and 42 above the centre, exactly on the
                        // outer radius of 70. Seen from (100, 33), the point (47, 63) lies about
                        // 30 degrees below the level cut, where a cut tilted by the extra 30
                        // degrees would show.
                        RoundPart(d);
                        d.m_circle_division = 1;
                        d.Para().m_circle_division_angle_gap = 90;
                        d.Para().m_circle_division_angle_start = 0;
                        d.Para().m_circle_division_angle = 120;
                        d.Para().m_circle_division_type = 0;
                    },
                    false,
                    {{{72, 33}, kRed}, {{47, 63}, kBody}}},
        // Bridge layout 3: the full line across the opening and the stem downwards.
        PreviewCase{"bridge T",
                    [](CDialogSealPart& d) {
                        // All four points are inside the opening, whose radius is 42. (100, 55)
                        // above the line stays white, which tells this layout from one with a full
                        // cross.
                        RoundPart(d);
                        d.m_bAddBridge = 1;
                        d.Para().m_bSealBridgeShape = 3;
                    },
                    false,
                    {{{80, 75}, kRed}, {{120, 75}, kRed}, {{100, 95}, kRed}, {{100, 55}, kWhite}}},
        // cw 1, cl 1: two holes per column, no row holes. L 100, W 50: s = 1.9.
        PreviewCase{"rectangle with counts below 2",
                    [](CDialogSealPart& d) {
                        // The length decides the scale: 190 / 100 = 1.9 against 140 / 50 = 2.8.
                        // The plate covers x from 5 to 195 and y from 27.5 to 122.5, and 10 * 1.9
                        // = 19 from the edges puts the holes at x = 24 and 176, y = 46.5 and
                        // 103.5. Halfway along the length there is no hole.
                        d.m_iSealPartShape = 1;
                        d.m_values.m_rect_length_distance_3 = 100;
                        d.m_values.m_rect_width_distance_3 = 50;
                        d.m_values.m_rect_length_distance_1 = 10;
                        d.m_values.m_rect_width_distance_1 = 10;
                        d.m_values.m_rect_width_distance_2 = 30;
                        d.m_values.m_rect_length_distance_2 = 40;
                        d.m_values.m_rect_diameter = 6;
                        d.m_values.m_rect_width_count = 1;
                        d.m_values.m_rect_length_count = 1;
                    },
                    false,
                    {{{24, 46}, kWhite},
                     {{176, 46}, kWhite},
                     {{24, 103}, kWhite},
                     {{176, 103}, kWhite},
                     {{100, 46}, kBody},
                     {{100, 103}, kBody}}},
        // Three copies of 100 with a gap of 10 in 200 x 150: e = 190/320.
        PreviewCase{"round array",
                    [](CDialogSealPart& d) {
                        // The row is 3 * 100 + 2 * 10 = 320 wide, so a copy takes 59 pixels and
                        // the step is 110 * 190 / 320 = 65, with centres near 35, 100 and 165.
                        // Copies are filled without their opening, so the centres show the face; x
                        // = 67 falls into the first gap and y = 40 above the row.
                        RoundPart(d);
                        d.m_values.m_circle_gap = 10;
                        d.m_values.m_circle_totalNum_x = 3;
                        d.m_values.m_circle_totalNum_y = 1;
                    },
                    true,
                    {{{35, 75}, kBody},
                     {{100, 75}, kBody},
                     {{165, 75}, kBody},
                     {{67, 75}, kWhite},
                     {{100, 40}, kWhite}}}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) {
        std::string name = info.param.name;
        // Test names may hold letters, digits and underscores, so "bridge T" becomes "bridge_T".
        // The cast matters because isalnum is undefined for negative char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// 1000 x 1000 mm at 2 mm thickness is 2,000,000 mm³ or 0.002 m³. At a density of 1000 that makes 2
// kg, and 2 * 5 * 1 = 10.
TEST_F(SealPartDialogTest, CostEstimateFromAreaThicknessDensityAndCosts) {
    CDialogSealPart dialog(nullptr, m_card);
    Open(dialog);
    dialog.m_iSealPartShape = 1;
    dialog.m_values.m_rect_length_distance_3 = 1000;
    dialog.m_values.m_rect_width_distance_3 = 1000;
    // Without an inner opening and with a hole diameter of 0 nothing is taken off the area, so it
    // is exactly length times width.
    dialog.m_values.m_rect_length_distance_4 = 0;
    dialog.m_values.m_rect_width_distance_4 = 0;
    dialog.m_values.m_rect_diameter = 0;
    CSealPartPara& record = dialog.Para();
    record.m_material_thickness = 2;
    record.m_material_density = 1000;
    record.m_material_cost = 5;
    record.m_material_cost_ratio = 1;
    // The further costs are set to 0 so that the material alone makes up the result.
    record.m_develop_cost = record.m_produce_cost = record.m_oher_cost = 0;
    EXPECT_DOUBLE_EQ(dialog.GetPartArea(), 1.0e6);
    EXPECT_DOUBLE_EQ(dialog.UpdateCostEstimate(), 10.0);
    EXPECT_EQ(dialog.findChild<QLabel*>("1772")->text().toStdString(), "10.00$");
}

}  // namespace

namespace {

// Pictures of the seal part windows in both languages (build/tests/screenshots/).
TEST_F(SealPartDialogTest, PicturesInBothLanguages) {
    for (const dialog_test::Language& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        // Loaded before any window of this round is made, so that each window is built with the
        // texts of that language.
        dialog_test::LoadLanguage(language);
        const std::string suffix = std::string("_") + language.name;
        for (int shape : {0, 1}) {
            CDialogSealPart dialog(nullptr, m_card);
            // Set before opening, so the dialog starts with the fields of that shape.
            dialog.m_iSealPartShape = shape;
            Open(dialog);
            if (shape == 0) {
                TypeRoundPart(dialog, "DN100 PN16");
            } else {
                // The counts agree with the pitches, so the click below changes nothing: (300 - 2
                // * 20) / 65 + 1 = 5 and (200 - 2 * 20) / 80 + 1 = 3.
                for (auto [id, text] : {std::pair{1392, "300"},
                                        {1402, "200"},
                                        {1398, "200"},
                                        {1396, "100"},
                                        {1395, "20"},
                                        {1393, "65"},
                                        {1406, "5"},
                                        {1394, "20"},
                                        {1399, "80"},
                                        {1401, "3"},
                                        {1407, "12"},
                                        {1408, "10"},
                                        {1403, "10"},
                                        {1404, "2"},
                                        {1405, "1"}})
                    Type(dialog, id, text);
            }
            ClickElsewhere(dialog);
            // Draws the preview at once instead of waiting for the timer, so the screenshot does
            // not depend on timing.
            dialog.OnTimer(1);
            QApplication::processEvents();
            const QImage single = dialog.SinglePreviewImage();
            // A simple sign that something was drawn: a point near the top in the middle differs
            // from the corner.
            EXPECT_NE(single.pixel(single.width() / 2, 20), single.pixel(0, 0));
            dialog_test::SaveScreenshot(dialog, (shape == 0 ? "seal_part_round" : "seal_part_rect") + suffix);
            if (shape == 0) {
                CDlgSealConnection* connection = dialog.ConnectionDialog();
                connection->show();
                QApplication::processEvents();
                dialog_test::SaveScreenshot(*connection, "seal_part_division" + suffix);
            }
        }
        CDlgAdd2LibNameSelectiopn choice({CString("Customer A"), CString("Customer B")});
        choice.OnInitDialog();
        choice.show();
        QApplication::processEvents();
        dialog_test::SaveScreenshot(choice, "seal_part_class_choice" + suffix);
        // An untouched record is enough for the sheet, as this part checks no values and only
        // saves the picture.
        CSealPartPara part;
        CDlgSealPartInfoOutput sheet(part, nullptr);
        sheet.OnInitDialog();
        sheet.show();
        QApplication::processEvents();
        dialog_test::SaveScreenshot(sheet, "seal_part_info_sheet" + suffix);
    }
}

}  // namespace

namespace {

// Cancel and Escape end the dialog without writing the parameter file or touching the job.
TEST_F(SealPartDialogTest, CancelAndEscapeWriteNothing) {
    m_doc.AppendCurve(app_test::MakeRectangle(500, 500, 520, 520));
    for (bool escape : {false, true}) {
        CDialogSealPart dialog(nullptr, m_card);
        // Has to be arranged before DoModal, which blocks until the dialog ends.
        dialog_test::WhenOpen([escape](QDialog& open) {
            // A changed value gives the dialog something it could wrongly save on the way out.
            Edit(open, 1387)->setText("321");
            if (escape)
                QTest::keyClick(Edit(open, 1387), Qt::Key_Escape);
            else
                open.findChild<QPushButton*>("2")->click();
        });
        // Both ways must report the same result, so a caller need not tell Escape from the button.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << escape;
    }
    EXPECT_FALSE(std::filesystem::exists(ParaFile()));
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
}

// The hidden cutting parameter button opens the infill parameter window when the program has one.
class InfillOpener : public IWindowOpener {
public:
    // The functions up to HasWindow are needed to fill the interface; they open nothing and report
    // no window or a cancel.
    bool HasPainterWindow() const override { return false; }
    bool CreatePainterWindow(CNewMotionCard*) override { return false; }
    void ShowPainterWindow() override {}
    bool RunLargeMachineSettings(CNewMotionCard*) override { return false; }
    bool ShowPlotSettings() override { return false; }
    int RunCircleFitDialog() override { return IDCANCEL; }
    bool OpenWithDesktop(const CString&) override { return false; }
    QObject* RunNestTaskDialog(QObject*, CurveGroups&, CurveGroups&, CNewMotionCard*) override {
        return nullptr;
    }
    // Answers yes for the infill window alone, and only while has is set.
    bool HasWindow(Window window) const override { return window == Window::InfillParameters && has; }
    bool RunInfillParameterDialog(CRuviRIDoc& doc) override {
        // Notes the document instead of opening a window, so the test can see how often and for
        // which document it was asked.
        runs.push_back(&doc);
        return true;
    }
    // Switched by the test while the dialog is open.
    bool has = false;
    std::vector<CRuviRIDoc*> runs;
};

TEST_F(SealPartDialogTest, TheCuttingParameterButtonOpensTheInfillWindowWhenThereIsOne) {
    InfillOpener opener;
    // Kept so it can be put back at the end: the opener is a local object, and the global pointer
    // must not outlive it.
    IWindowOpener* previous = GetWindowOpener();
    SetWindowOpener(&opener);
    CDialogSealPart dialog(nullptr, m_card);
    Open(dialog);
    auto* button = dialog.findChild<QPushButton*>("1744");
    EXPECT_FALSE(button->isVisible());
    // A hidden button still reacts to click() as long as it is enabled. With no infill window
    // available, nothing must be run.
    button->click();
    EXPECT_TRUE(opener.runs.empty());
    // The dialog is already open, so the answer has to be asked for at each click and not once at
    // opening.
    opener.has = true;
    button->click();
    // Exactly one run, from the second click, with the document the card points at.
    EXPECT_EQ(opener.runs, (std::vector<CRuviRIDoc*>{&m_doc}));
    SetWindowOpener(previous);
}

}  // namespace
