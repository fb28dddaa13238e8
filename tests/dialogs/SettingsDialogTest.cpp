// The frame of the settings dialogs: lengths in the display unit, unit labels, colours, the key
// filter and the refusal of a field that does not hold a number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"

using namespace settings_test;

namespace {

// One length edit with its label and a unit label, one track bar, OK and Cancel.
class CLengthDialog : public CSettingsDialog {
public:
    // The dialog keeps a reference to the caller's value, so that value has to outlive it. Nothing
    // is written through the reference before OnOK succeeds.
    explicit CLengthDialog(double& stored) : CSettingsDialog(900, nullptr), m_stored(stored) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddLabel(1859, "length"));
        layout->addWidget(AddEdit(1383));
        layout->addWidget(AddLabel(-1, "mminch"));
        auto* slider = new QSlider(Qt::Horizontal, this);
        // The slider is made here and not by an Add function, so it must get the name by which the
        // exchange finds control 1590.
        slider->setObjectName(ControlName(1590));
        slider->setRange(0, 100);
        layout->addWidget(slider);
        layout->addWidget(AddOkButton("OK"));
        layout->addWidget(AddCancelButton("Cancel"));
        // Ties the edit to its label, so that the message about a refused value can add the
        // label's text, "length", on a second line.
        SetFieldLabel(1383, 1859);
    }
    // The length has to be converted before UpdateData(FALSE), which copies the members into the
    // controls. The other way round the edit would show the 0 from the member's initial value.
    BOOL OnInitDialog() override {
        m_dLength = MmToUnit(m_stored);
        UpdateData(FALSE);
        UpdateUnitLabels();
        return TRUE;
    }
    // UpdateData(TRUE) returns false when a field cannot be read. Returning at that point skips
    // both the store and the base class's OnOK, so the value stays as it was and the dialog is not
    // accepted.
    void OnOK() override {
        if (!UpdateData(TRUE)) {
            return;
        }
        m_stored = UnitToMm(m_dLength);
        CSettingsDialog::OnOK();
    }
    // Serves both directions: UpdateData runs it to fill the controls and to read them, and dx
    // carries which of the two is meant.
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Text(dx, 1383, m_dLength);
        DDX_Slider(dx, 1590, m_iPosition);
    }
    // Held in the display unit, unlike m_stored, which is in millimetres.
    double m_dLength = 0.0;
    int m_iPosition = 0;

private:
    double& m_stored;
};

// A whole number, a text and a check box, in that exchange order.
class CKindsDialog : public CSettingsDialog {
public:
    // No field label is set in this dialog, so a refusal shows the general text without a second
    // line. The tests call UpdateData directly, so it needs no OK button.
    CKindsDialog() : CSettingsDialog(901, nullptr) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddEdit(1001));
        layout->addWidget(AddEdit(1002));
        layout->addWidget(AddCheck(1003, "on"));
    }
    // The order is part of the test: when 1001 is refused, 1002 and 1003 must not be read any
    // more.
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Text(dx, 1001, m_iCount);
        DDX_Text(dx, 1002, m_strName);
        DDX_Check(dx, 1003, m_bOn);
    }
    int m_iCount = 7;
    CString m_strName = "abc";
    int m_bOn = 1;
};

class SettingsFrame : public SettingsFixture {};

TEST_F(SettingsFrame, LengthsShowInTheDisplayUnitAndComeBackInMillimetres) {
    struct Case {
        int unit;
        double storedMm;
        const char* shown;
        const char* typed;
        double storedAfter;
    };
    // Unit 1 is inch: 10 mm shows as 0.3937, and a typed 1 comes back as 25.400000000102 mm. That
    // is not exactly 25.4, and EXPECT_DOUBLE_EQ is strict enough to tell the two apart, so a
    // changed conversion factor fails here. Unit 0 passes millimetres through unchanged.
    const Case cases[] = {
        {1, 10.0, "0.3937", "1", 25.400000000102},
        {1, 25.400000000102, "1", "0.5", 12.700000000051},
        {0, 10.0, "10", "7.25", 7.25},
        {0, -3.5, "-3.5", "0", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The unit is a global that the conversions read, so it is set before the dialog is filled
        // and stays the same until OnOK has stored the value.
        g_iDisplayUnit = c.unit;
        double stored = c.storedMm;
        CLengthDialog dialog(stored);
        dialog.OnInitDialog();
        EXPECT_EQ(Shown(dialog, 1383), c.shown);
        Type(dialog, 1383, c.typed);
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(stored, c.storedAfter);
    }
}

TEST_F(SettingsFrame, UnitLabelsFollowTheUnitSettingAndOtherTextsStay) {
    struct Case {
        const char* text;
        const char* inch;
        const char* mm;
    };
    // Only a whole text of exactly "mm", "inch" or "mminch" is replaced. Upper case, a trailing
    // space or a longer text such as "m/min" leaves the caption alone.
    const Case cases[] = {
        {"mm", "inch", "mm"},        {"inch", "inch", "mm"},   {"mminch", "inch", "mm"}, {"MM", "MM", "MM"},
        {"m/min", "m/min", "m/min"}, {"Inch", "Inch", "Inch"}, {"mm ", "mm ", "mm "},
    };
    for (const Case& c : cases) {
        for (int unit : {1, 0}) {
            SCOPED_TRACE(std::string(c.text) + (unit == 1 ? " inch" : " mm"));
            g_iDisplayUnit = unit;
            // A new dialog for each unit, so that the second round starts from the original text
            // and not from the one the first round put there.
            CSettingsDialog dialog(900, nullptr);
            auto* label = new QLabel(c.text, &dialog);
            // The check box shows that the replacement is not limited to labels.
            auto* check = new QCheckBox(c.text, &dialog);
            dialog.UpdateUnitLabels();
            EXPECT_EQ(label->text(), unit == 1 ? c.inch : c.mm);
            EXPECT_EQ(check->text(), unit == 1 ? c.inch : c.mm);
        }
    }
}

TEST_F(SettingsFrame, EditsListsAndTreesKeepTheSystemColoursWhileStaticsAndButtonsArePainted) {
    const QColor background(239, 247, 253);
    struct Case {
        const char* name;
        // Builds the control as a child of the dialog, which then deletes it, so the test keeps
        // only a plain pointer.
        std::function<QWidget*(QWidget*)> make;
        bool painted;
        bool paintedWithButtonsExcluded;
    };
    const Case cases[] = {
        {"static", [](QWidget* p) { return new QLabel("text", p); }, true, true},
        {"group box", [](QWidget* p) { return new QGroupBox("group", p); }, true, true},
        {"push button", [](QWidget* p) { return new QPushButton("push", p); }, true, false},
        {"check box", [](QWidget* p) { return new QCheckBox("check", p); }, true, false},
        {"radio button", [](QWidget* p) { return new QRadioButton("radio", p); }, true, false},
        {"edit", [](QWidget* p) { return new QLineEdit(p); }, false, false},
        {"spin box", [](QWidget* p) { return new QSpinBox(p); }, false, false},
        {"combo box", [](QWidget* p) { return new QComboBox(p); }, false, false},
        {"list box", [](QWidget* p) { return new QListWidget(p); }, false, false},
        {"tree", [](QWidget* p) { return new QTreeWidget(p); }, false, false},
    };
    for (const bool excludeButtons : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (excludeButtons ? ", buttons excluded" : ""));
            CSettingsDialog dialog(900, nullptr);
            QWidget* control = c.make(&dialog);
            // The exclusion is set before the colour, so that it already holds when the controls
            // are painted.
            dialog.SetExcludeButtonsFromBackground(excludeButtons);
            dialog.SetBackgroundColor(CSettingsDialog::kBackgroundColor);
            const bool painted = excludeButtons ? c.paintedWithButtonsExcluded : c.painted;
            // The application's palette for this class of widget, the standard for what an
            // unpainted control must keep.
            const QPalette system = QApplication::palette(control);
            // Compares two truth values, so a control painted by mistake fails just as one left
            // out does.
            EXPECT_EQ(control->palette().color(QPalette::Window) == background, painted);
            if (!painted) {
                EXPECT_EQ(control->palette().color(QPalette::Base), system.color(QPalette::Base));
                EXPECT_EQ(control->palette().color(QPalette::Button), system.color(QPalette::Button));
                EXPECT_EQ(control->palette().color(QPalette::Window), system.color(QPalette::Window));
            }
        }
    }
    // The number holds red in the lowest byte: 253 * 65536 + 247 * 256 + 239 = 16644079, the same
    // colour as QColor(239, 247, 253) above.
    EXPECT_EQ(CSettingsDialog::kBackgroundColor, 16644079u);
}

TEST_F(SettingsFrame, ThePaintedBackgroundShowsAtAStaticControl) {
    CSettingsDialog dialog(900, nullptr);
    auto* layout = new QVBoxLayout(&dialog);
    // Spaces give the label a size but draw nothing, so its centre pixel is pure background.
    auto* label = new QLabel("                    ", &dialog);
    layout->addWidget(label);
    dialog.SetBackgroundColor(CSettingsDialog::kBackgroundColor);
    dialog.resize(200, 60);
    const QImage picture = dialog.grab().toImage();
    // Read after grab(), which brings the layout up to date. The label is a direct child, so its
    // geometry is already in the coordinates of the picture.
    const QPoint at = label->geometry().center();
    EXPECT_EQ(picture.pixelColor(at), QColor(239, 247, 253));
}

TEST_F(SettingsFrame, TheArrowKeysAreConsumedWhereTheFilterIsOn) {
    for (const bool filter : {true, false}) {
        SCOPED_TRACE(filter ? "filter on" : "filter off");
        CSettingsDialog dialog(900, nullptr);
        auto* layout = new QVBoxLayout(&dialog);
        auto* spin = new QSpinBox(&dialog);
        spin->setRange(0, 100);
        spin->setValue(50);
        layout->addWidget(spin);
        auto* other = new QLineEdit("abc", &dialog);
        layout->addWidget(other);
        dialog.SetArrowKeyFilter(filter);
        // The expectations sit in the callback; without this flag the test would also pass if the
        // callback never ran.
        bool ran = false;
        dialog_test::WhenOpen([&](QDialog& open) {
            ran = true;
            // Up, Up, Down, Up takes an unfiltered spin box from 50 to 51, 52, 51 and back to 52.
            // With the filter on it stays at 50.
            for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Up}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(spin, &press);
            }
            QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
            // The cursor starts behind "abc", so an unfiltered Left moves it from 3 to 2.
            other->setCursorPosition(3);
            QApplication::sendEvent(other, &left);
            EXPECT_EQ(spin->value(), filter ? 50 : 52);
            EXPECT_EQ(other->cursorPosition(), filter ? 3 : 2);
            // Other keys pass.
            QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "x");
            QApplication::sendEvent(other, &a);
            EXPECT_TRUE(other->text().contains('x'));
            open.reject();
        });
        dialog.DoModal();
        EXPECT_TRUE(ran);
    }
}

TEST_F(SettingsFrame, AFieldWithoutANumberIsNamedAndNothingIsWrittenBack) {
    // Besides texts that are no number at all, the list has "nan" and "inf", which common parsers
    // accept, "1e999", which is too large for a double, and "2x", whose start alone would be a
    // number.
    for (const char* typed : {"", "abc", "nan", "1e999", "2x", "inf"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        double stored = 4.0;
        CLengthDialog dialog(stored);
        dialog.OnInitDialog();
        Type(dialog, 1383, typed);
        dialog.OnOK();
        EXPECT_EQ(stored, 4.0);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextNotANumber) + "\nlength");
    }
}

TEST_F(SettingsFrame, ATrackBarPositionIsExchangedBothWays) {
    double stored = 1.0;
    CLengthDialog dialog(stored);
    // Set before OnInitDialog, which copies the member to the slider.
    dialog.m_iPosition = 30;
    dialog.OnInitDialog();
    auto* slider = Item<QSlider>(dialog, 1590);
    EXPECT_EQ(slider->value(), 30);
    slider->setValue(40);
    dialog.OnOK();
    EXPECT_EQ(dialog.m_iPosition, 40);
    EXPECT_TRUE(boxes.empty());
}

// Three rounds on one dialog: filling the controls, a save that succeeds, and a save that fails.
// The values from the second round are what the third must leave in place.
TEST_F(SettingsFrame, EachKindOfControlIsExchangedBothWaysAndAFailedSaveStopsAtItsControl) {
    CKindsDialog dialog;
    auto enter = [&](const char* count, const char* name, bool on) {
        Type(dialog, 1001, count);
        Type(dialog, 1002, name);
        Item<QCheckBox>(dialog, 1003)->setChecked(on);
    };
    auto expectMembers = [&](int count, const char* name, int on) {
        EXPECT_EQ(dialog.m_iCount, count);
        EXPECT_EQ(dialog.m_strName, name);
        EXPECT_EQ(dialog.m_bOn, on);
    };
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(Item<QLineEdit>(dialog, 1001)->text(), "7");
    EXPECT_EQ(Item<QLineEdit>(dialog, 1002)->text(), "abc");
    EXPECT_TRUE(Item<QCheckBox>(dialog, 1003)->isChecked());

    // Spaces around a whole number are accepted, while the space inside the text has to be kept.
    enter(" 12 ", "x y", false);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    expectMembers(12, "x y", 0);
    EXPECT_TRUE(boxes.empty());

    // The controls after the one that failed are not read back.
    enter("1.5", "changed", true);
    // 1.5 is a number but not a whole one, so the first control fails. "changed" and the tick are
    // never read, and the members still hold 12, "x y" and 0.
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    expectMembers(12, "x y", 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextNotANumber));
}

TEST_F(SettingsFrame, CancelWritesNothingBack) {
    double stored = 4.0;
    CLengthDialog dialog(stored);
    // The 9 is typed into the open dialog and left there: OnOK is the only place that writes the
    // stored value, and Cancel does not go through it.
    dialog_test::WhenOpen([](QDialog& open) {
        Type(open, 1383, "9");
        Click(open, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(stored, 4.0);
}

}  // namespace
