// The import colour assignment: the proposed heads and processes, and the choice made in the
// dialog carried through the real plotter import into the job and the pen table.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionViewItem>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "dialogs/DialogImportSetting.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace {

// Text n of the language table in these tests is "T<n>".
QString T(int n) {
    return "T" + QString::number(n);
}

void NumberedTexts() {
    std::vector<CString> texts;
    // The place in the list is the text's number, so 2000 entries cover every number these tests
    // ask for; the highest is 1485.
    for (int n = 0; n < 2000; ++n)
        texts.emplace_back(T(n).toUtf8().constData());
    g_LangTable.SetTexts(std::move(texts));
}

// One line of the list as the operator reads it. The defaulted comparison lets whole lists be
// compared in a single check.
struct Row {
    QString pen, head, process;
    bool operator==(const Row&) const = default;
};

// Lets a failed comparison print the rows as text instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.pen.toStdString() << " | " << row.head.toStdString() << " | "
               << row.process.toStdString();
}

std::vector<Row> Rows(const ImpDataColorListCtrl& list) {
    std::vector<Row> rows;
    for (int i = 0; i < list.GetItemCount(); ++i)
        rows.push_back({list.GetItemText(i, 0), list.GetItemText(i, 1), list.GetItemText(i, 2)});
    return rows;
}

// The cell's combo editor set to the text and committed, as the operator's pick in the list.
void Pick(ImpDataColorListCtrl& list, int row, const QString& text) {
    // Column 1 holds the head, the one cell the operator can change; the process in column 2
    // follows from it.
    const QModelIndex index = list.model()->index(row, 1);
    QAbstractItemDelegate* delegate = list.itemDelegate();
    // The delegate is driven directly, so the pick needs neither a visible list nor a mouse.
    QWidget* editor = delegate->createEditor(list.viewport(), QStyleOptionViewItem(), index);
    ASSERT_NE(editor, nullptr);
    delegate->setEditorData(editor, index);
    // On a combo that is not editable, a text outside its entries changes nothing, so a misspelt
    // head would leave the old one in place.
    qobject_cast<QComboBox*>(editor)->setCurrentText(text);
    // This is the step that writes to the list and makes the process cell follow.
    delegate->setModelData(editor, list.model(), index);
    delete editor;
}

// Lends the fixture's card to the global pointer for the length of a test and takes it back before
// the card is destroyed.
class ImportSetting : public ::testing::Test {
protected:
    void SetUp() override {
        NumberedTexts();
        g_pMotionCard = &card;
    }
    void TearDown() override {
        g_pMotionCard = nullptr;
        g_LangTable.Clear();
    }
    CNewMotionCard card;
};

TEST_F(ImportSetting, ProposesTheHeadThatCarriesThePensProcess) {
    // A pen stores a process, and the proposal is the head that carries that process at the
    // moment.
    struct Case {
        const char* what;
        int machineType;
        std::vector<int> tools;  // m_iCurrentTool of heads 1, 2, 3 and the mark head
        int pen;
        int penTool;  // m_iTool4Pen of the pen
        Row expected;
    };
    // Process 3 goes to the mark head whatever that head carries, and the process shown is then
    // the head's own: with tool 5 there the row reads T(141), not T(139). Heads 2 and 3 count only
    // with machine type 1, so the same tools {0, 7, 0, 3} give "N/A" on type 0 and "2#" on type 1.
    const Case cases[] = {
        {"process 3 is the mark head, with the mark head's process",
         1,
         {0, 7, 2, 5},
         3,
         3,
         {"3", "Mark", T(141)}},
        {"process 3 without any head of tool 3", 0, {0, 0, 0, 4}, 1, 3, {"1", "Mark", T(139)}},
        {"head 1 carries it", 0, {7, 7, 0, 3}, 2, 7, {"2", "1#", T(143)}},
        {"only head 2 carries it, one-head machine", 0, {0, 7, 0, 3}, 2, 7, {"2", "N/A", "N/A"}},
        {"only head 2 carries it", 1, {0, 7, 0, 3}, 2, 7, {"2", "2#", T(143)}},
        {"heads 2 and 3 carry it: the first", 1, {0, 2, 2, 3}, 4, 2, {"4", "2#", T(138)}},
        {"only head 3 carries it", 1, {0, 7, 9, 3}, 10, 9, {"10", "3#", T(145)}},
        {"process 12", 0, {12, 0, 0, 3}, 5, 12, {"5", "1#", T(1030)}},
        {"process 4 is never proposed", 1, {4, 4, 4, 3}, 6, 4, {"6", "N/A", "N/A"}},
        {"no process stored", 1, {0, 7, 2, 3}, 7, -1, {"7", "N/A", "N/A"}},
        {"the mark group", 1, {0, 7, 2, 3}, 100, 0, {"100", "N/A", "N/A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = c.machineType;
        for (int h = 0; h < 4; ++h)
            p.m_iCurrentTool[h] = c.tools[h];
        // Pens count from 1 and the table from 0. The mark group, number 100, has no place in the
        // table, and the check keeps it from being written past the end.
        if (c.pen >= 1 && c.pen <= kPenCount)
            p.m_iTool4Pen[c.pen - 1] = c.penTool;
        std::vector<ImportGroup> groups(1);
        groups[0].m_nPen = c.pen;
        CDialogImportSetting dialog(nullptr, &card.m_Para);
        dialog.SetGroupList(&groups);
        dialog.OnInitDialog();
        EXPECT_EQ(Rows(*dialog.List()), std::vector<Row>{c.expected});
        // A row starts checked even when no head was found for it.
        EXPECT_TRUE(dialog.List()->GetCheck(0));
    }
}

TEST_F(ImportSetting, ProcessNamesOfTheToolTypes) {
    // Types 3 and 4 share one name, and a number below 0 or above 12 gives "N/A" instead of
    // reading some other text.
    const std::pair<int, QString> cases[] = {
        {-1, "N/A"}, {0, T(136)},  {1, T(137)},   {2, T(138)},   {3, T(139)}, {4, T(139)}, {5, T(141)},
        {9, T(145)}, {10, T(974)}, {11, T(1129)}, {12, T(1030)}, {13, "N/A"}, {99, "N/A"},
    };
    for (const auto& [type, text] : cases)
        EXPECT_EQ(CDialogImportSetting::ProcessName(type), text) << type;
}

TEST_F(ImportSetting, ColumnsAndOptionTextsComeFromTheLanguageTable) {
    // These two are set so that the option boxes can be told apart: exactly the second and the
    // fifth must come up checked.
    card.m_Para.m_bAutoGroup = 1;
    card.m_Para.m_bNeglectIntersect = 1;
    CDialogImportSetting dialog(nullptr, &card.m_Para);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), T(413));
    const ImpDataColorListCtrl& list = *dialog.List();
    EXPECT_EQ(list.headerItem()->text(0), T(1350));
    EXPECT_EQ(list.headerItem()->text(1), T(231));
    EXPECT_EQ(list.headerItem()->text(2), T(147));
    // The heads offered do not shrink with the proposal; "N/A" is the last entry and takes a group
    // off every head.
    EXPECT_EQ(list.GetColumnItems(1), (QStringList{"1#", "2#", "3#", "Mark", "N/A"}));
    EXPECT_EQ(list.GetColumnTrait(1), CGridListCtrlEx::Trait::Combo);
    EXPECT_NE(list.GetExtendedStyle() & CGridListCtrlEx::LVS_EX_CHECKBOXES, 0u);
    const int texts[] = {1078, 1351, 1352, 1362, 1485};
    const bool checked[] = {false, true, false, false, true};
    for (int i = 0; i < 5; ++i) {
        auto* box = qobject_cast<QCheckBox*>(dialog.GetDlgItem(CDialogImportSetting::kOptionChecks[i]));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), T(texts[i]));
        EXPECT_EQ(box->isChecked(), checked[i]) << i;
    }
}

// A pure red pen colour in the Windows byte order paints the process cell red, not blue.
TEST_F(ImportSetting, RowColoursAreColourReferences) {
    ImpDataColorListCtrl list;
    // A Windows colour reference keeps red in its lowest byte, so 0x000000FF is pure red; read as
    // RRGGBB it would be blue.
    list.SetRowColors({0x000000FF});
    QColor text, back;
    ASSERT_TRUE(list.OnDisplayCellColor(0, 2, text, back));
    EXPECT_EQ(back, QColor(255, 0, 0));
    // Returning false leaves the cell its usual colours; the head column is not painted.
    EXPECT_FALSE(list.OnDisplayCellColor(0, 1, text, back));
}

// The operator's road: a plotter file of pens 1, 2 and 7 with two marks, imported with the dialog.
class ImportThroughDialog : public ImportSetting {
protected:
    void SetUp() override {
        ImportSetting::SetUp();
        doc.SetCard(&card);
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = 1;
        // In order: head 1 carries process 0, head 2 process 7, head 3 process 2 and the mark head
        // process 3. The proposals and the learned pen table below follow from these.
        const int tools[] = {0, 7, 2, 3, -1};
        std::copy(std::begin(tools), std::end(tools), p.m_iCurrentTool);
        p.m_iTool4Pen[0] = 0;  // head 1
        p.m_iTool4Pen[1] = 7;  // head 2
        // The reader takes pens above 5 as pen 3: the file's pen 7 is group 3.
        p.m_iTool4Pen[2] = 5;  // on no head
        p.m_bDonotChangeOriginalPos = 1;
        p.m_dTableSizeX = p.m_dTableSizeY = 2000.0;
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
        // From here on LoadPlotterFile opens the dialog to ask for the assignment; TearDown takes
        // the chooser away again, since it is global.
        ruviri::InstallImportSettingDialog();
    }
    void TearDown() override {
        SetImportGroupChooser({});
        ruviri::SetMessageBoxHandler(nullptr);
        ImportSetting::TearDown();
    }
    // Runs one import with the operator's steps carried out while the dialog is open, and returns
    // what the import reported.
    bool Import(std::function<void(CDialogImportSetting&)> steps) {
        bool opened = false;
        // Must be in place before the load starts, because the load does not return until the
        // dialog is closed.
        dialog_test::WhenOpen([&](QDialog& open) {
            opened = true;
            auto* dialog = qobject_cast<CDialogImportSetting*>(&open);
            ASSERT_NE(dialog, nullptr);
            steps(*dialog);
            // Steps that end with OK or Cancel have closed the dialog already. Any others would
            // leave the load waiting, so it is cancelled for them.
            if (open.isVisible())
                open.reject();
        });
        const bool imported =
            doc.LoadPlotterFile(CString(RUVIRI_TEST_DATA_DIR "/dialogs/data/pens-1-2-7-marks.plt"), false);
        // Without this a dialog that never opened would skip every check inside the steps
        // unnoticed.
        EXPECT_TRUE(opened);
        return imported;
    }
    static void Click(CDialogImportSetting& dialog, int id) {
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click();
    }
    // The pointers themselves are returned, so comparing two results shows whether the job still
    // holds the same objects and not merely equal ones.
    std::vector<CCompoundCurve*> Curves() const {
        std::vector<CCompoundCurve*> curves;
        for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i)
            curves.push_back(doc.m_arrCurves[i]);
        return curves;
    }
    std::vector<int> Layers() const {
        std::vector<int> layers;
        for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i)
            layers.push_back(doc.m_arrCurves[i]->m_nLayer);
        // Sorted because the order of the curves in the document is not what the test is about.
        std::sort(layers.begin(), layers.end());
        return layers;
    }

    CRuviRIDoc doc;
    std::vector<std::string> boxes;
};

TEST_F(ImportThroughDialog, TheChoiceBecomesTheJobAndThePenTable) {
    ASSERT_TRUE(Import([](CDialogImportSetting& dialog) {
        ImpDataColorListCtrl& list = *dialog.List();
        EXPECT_EQ(Rows(list),
                  (std::vector<Row>{
                      {"1", "1#", T(136)}, {"2", "2#", T(143)}, {"3", "N/A", "N/A"}, {"100", "N/A", "N/A"}}));
        // The process follows the pick at once.
        Pick(list, 1, "Mark");
        EXPECT_EQ(list.GetItemText(1, 2), T(139));
        Pick(list, 1, "3#");
        EXPECT_EQ(list.GetItemText(1, 2), T(138));
        Pick(list, 1, "N/A");
        EXPECT_EQ(list.GetItemText(1, 2), "N/A");
        // The last pick is the one that counts; the earlier ones only show the process changing
        // with each.
        Pick(list, 1, "Mark");
        // Pen 1 stays out of the job; its head still teaches the pen table.
        Pick(list, 0, "2#");
        // The check decides only whether the group's curves are taken in. The head picked for the
        // row is learned all the same.
        list.SetCheck(0, false);
        for (const int id : {2050, 2053})
            Click(dialog, id);
        Click(dialog, IDOK);
    }));
    // Pen 2's square on the mark head; pen 7's line and the two marks on no head.
    EXPECT_EQ(Layers(), (std::vector<int>{-1, -1, -1, 3}));
    const MachineParameters& p = card.m_Para;
    // Head 2 was picked for pen 1 and carries process 7, so 7 is stored although the row was
    // unchecked. Pen 2 on the mark head stores 3. Group 3 stayed on "N/A", which replaces its
    // earlier 5 with -1.
    EXPECT_EQ(p.m_iTool4Pen[0], 7);
    EXPECT_EQ(p.m_iTool4Pen[1], 3);
    EXPECT_EQ(p.m_iTool4Pen[2], -1);
    EXPECT_EQ(p.m_bDonotChangeOriginalPos, 1);
    // The two boxes clicked were off and are now on; the import flags nobody touched stay 0.
    EXPECT_EQ(p.m_bAutoGroup, 1);
    EXPECT_EQ(p.m_bImportPart, 0);
    EXPECT_EQ(p.m_bImportMirrorPart, 0);
    EXPECT_EQ(p.m_bNeglectIntersect, 1);
    EXPECT_TRUE(boxes.empty());

    // The next import proposes what was learned; Cancel leaves the job and the settings as they were.
    const std::vector<CCompoundCurve*> before = Curves();
    // p is a reference and follows the card, so a copy is needed to see whether Cancel changed
    // anything.
    const MachineParameters kept = p;
    EXPECT_FALSE(Import([](CDialogImportSetting& dialog) {
        ImpDataColorListCtrl& list = *dialog.List();
        EXPECT_EQ(
            Rows(list),
            (std::vector<Row>{
                {"1", "2#", T(143)}, {"2", "Mark", T(139)}, {"3", "N/A", "N/A"}, {"100", "N/A", "N/A"}}));
        // A new head and a toggled option give Cancel something to throw away.
        Pick(list, 2, "1#");
        Click(dialog, 2049);
        Click(dialog, IDCANCEL);
    }));
    // The same pointers in the same order: the curves were neither replaced nor loaded a second
    // time.
    EXPECT_EQ(Curves(), before);
    EXPECT_EQ(std::vector<int>(std::begin(p.m_iTool4Pen), std::end(p.m_iTool4Pen)),
              std::vector<int>(std::begin(kept.m_iTool4Pen), std::end(kept.m_iTool4Pen)));
    EXPECT_EQ(p.m_bDonotChangeOriginalPos, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ImportThroughDialog, EveryRowClearedImportsNothing) {
    EXPECT_FALSE(Import([](CDialogImportSetting& dialog) {
        // Unlike Cancel, this confirms the dialog with nothing selected, and the import still has
        // to report failure.
        for (int row = 0; row < dialog.List()->GetItemCount(); ++row)
            dialog.List()->SetCheck(row, false);
        Click(dialog, IDOK);
    }));
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 0);
    // The import says that nothing was left to take in.
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
