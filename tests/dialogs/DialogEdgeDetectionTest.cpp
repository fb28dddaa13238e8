// The edge detection dialog on the simulated card: the offset in the display unit, a run started
// on a worker of the card while the dialog stays usable and may close, and the stop button; and a
// picture of it in both shipped languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "controls/ButtonST.h"
#include "dialogs/DialogEdgeDetection.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using Dlg = CDialogEdgeDetection;

// The fixture holds a run at its question for as long as a test wants. The message handler runs on
// the card's worker and sleeps there until Release, while the test thread goes on using the
// dialog; the mutex guards the two members both threads touch, asked and released.
class EdgeDetectionDialog : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // With numbered texts a box or log line can be traced to the one table entry it came from.
        g_LangTable.SetTexts(card_test::NumberedTexts(card_test::kRunTextCount));
        savedUnit = g_iDisplayUnit;
        card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 1;
        // The run's boxes come from the card's worker: each waits here until the test answers.
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            std::unique_lock<std::mutex> lock(mutex);
            asked.push_back(text);
            // Waiting gives the mutex up, so the test can read the questions meanwhile. The
            // condition also covers a Release that came before the question: the handler then
            // answers at once.
            answered.wait(lock, [this] { return released; });
            return IDNO;
        });
    }
    void TearDown() override {
        // Release must come before the join. A worker still asleep in the message handler would
        // never end, and JoinWorkers would wait for it for good.
        Release();
        // The workers have to be gone before the fixture's mutex and list are destroyed, since the
        // handler uses both.
        card.JoinWorkers();
        g_iDisplayUnit = savedUnit;
        MotionFixture::TearDown();
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the mutex so that a worker between testing the condition and falling
            // asleep cannot miss it. Nothing sets it back, so later questions in the same test are
            // answered without waiting.
            released = true;
        }
        answered.notify_all();
    }
    // Waits (keeping the dialog's events going) until the run has asked its question.
    bool WaitForQuestion() {
        // Gives up after 500 rounds of 10 ms, about 5 s plus the time the events take.
        for (int round = 0; round < 500; ++round) {
            {
                // The lock is held for this look only; kept through the pause, it would stop the
                // worker from recording its question.
                std::lock_guard<std::mutex> lock(mutex);
                if (!asked.empty())
                    return true;
            }
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::vector<std::string> Asked() {
        // Hands out a copy, because the worker may add to the list as soon as the lock is gone.
        std::lock_guard<std::mutex> lock(mutex);
        return asked;
    }
    static QLineEdit* Offset(Dlg& dialog) {
        return qobject_cast<QLineEdit*>(dialog.GetDlgItem(Dlg::kOffsetEdit));
    }
    static void Click(Dlg& dialog, int id) { qobject_cast<QPushButton*>(dialog.GetDlgItem(id))->click(); }

    int savedUnit = 0;
    std::mutex mutex;
    std::condition_variable answered;
    bool released = false;
    std::vector<std::string> asked;
};

TEST_F(EdgeDetectionDialog, AnInchOffsetIsStoredInMillimetresWhenARunStarts) {
    g_iDisplayUnit = 1;
    // One inch by the program's own factor, so the field has to show exactly "1". Typing 0.1 must
    // then store a tenth of it, 2.5400000000102 mm.
    card.m_Para.m_dContourOffsetDistance = 25.400000000102;
    Dlg dialog(nullptr, &card);
    dialog_test::WhenOpen([&](QDialog& open) {
        EXPECT_EQ(Offset(dialog)->text(), "1");
        bool inchLabel = false;
        for (QLabel* label : open.findChildren<QLabel*>())
            inchLabel = inchLabel || label->text() == "inch";
        EXPECT_TRUE(inchLabel);
        Offset(dialog)->setText("0.1");
        Click(dialog, Dlg::kCircleButton);
        // Already stored when the click returns; the run's question has not been answered at this
        // point.
        EXPECT_DOUBLE_EQ(card.m_Para.m_dContourOffsetDistance, 2.5400000000102);
        open.reject();
    });
    dialog.DoModal();
    // Lets the first run take its answer and end, so that it cannot add a box to the second half
    // of the test.
    Release();
    card.JoinWorkers();
    // Not a number: reported, nothing stored, no run.
    ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
        std::lock_guard<std::mutex> lock(mutex);
        asked.push_back(text);
        return IDOK;
    });
    // Needs no lock: the join above has ended the worker that could write to the list.
    asked.clear();
    Dlg second(nullptr, &card);
    dialog_test::WhenOpen([&](QDialog& open) {
        Offset(second)->setText("abc");
        Click(second, Dlg::kRingButton);
        open.reject();
    });
    second.DoModal();
    // Had the bad number started a run after all, its box would be in the list by now and the
    // count below would show it.
    card.JoinWorkers();
    EXPECT_DOUBLE_EQ(card.m_Para.m_dContourOffsetDistance, 2.5400000000102);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_NE(Asked()[0], Text(635));
}

TEST_F(EdgeDetectionDialog, ARunGoesOnAWorkerAndOutlivesTheDialog) {
    g_iDisplayUnit = 0;
    Dlg dialog(nullptr, &card);
    bool responsive = false;
    dialog_test::WhenOpen([&](QDialog& open) {
        Offset(dialog)->setText("2");
        Click(dialog, Dlg::kEllipseButton);
        // The run waits for its confirmation on its worker while the dialog takes clicks.
        ASSERT_TRUE(WaitForQuestion());
        // Lowered first, so that a 1 afterwards can only come from the stop button.
        card.m_bStopMotion[0] = 0;
        Click(dialog, Dlg::kStopButton);
        responsive = card.m_bStopMotion[0] == 1;
        open.reject();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(responsive);
    EXPECT_EQ(Asked(), std::vector<std::string>{Text(632)});
    // Text 1292 is logged when the run ends, so its absence shows that the run is still alive
    // although the dialog has closed.
    EXPECT_EQ(LogCount(Text(1292)), 0);
    // Closed: the run, still waiting, takes its answer and ends as a run does.
    Release();
    card.JoinWorkers();
    EXPECT_EQ(LogCount(Text(1292)), 1);
    EXPECT_DOUBLE_EQ(card.m_Para.m_dContourOffsetDistance, 2.0);
}

TEST_F(EdgeDetectionDialog, TheStopButtonWithoutARunRaisesTheFlagUntilTheNextMove) {
    card.m_bStopMotion[0] = 0;
    Dlg dialog(nullptr, &card);
    dialog_test::WhenOpen([&](QDialog& open) {
        Click(dialog, Dlg::kStopButton);
        open.reject();
    });
    dialog.DoModal();
    // The flag outlives the dialog; it is the next move on the card that lowers it.
    EXPECT_EQ(card.m_bStopMotion[0], 1);
    EXPECT_TRUE(Asked().empty());
    card.MoveToPoint(1, 4, 0, CPoint3D(10, 10, 0), 1);
    EXPECT_EQ(card.m_bStopMotion[0], 0);
}

TEST_F(EdgeDetectionDialog, TheShapeButtonsShowTheirIconsTipsAndHoverColours) {
    Dlg dialog(nullptr, &card);
    dialog_test::WhenOpen([&](QDialog& open) {
        const struct {
            int id;
            const char* tip;
        } rows[] = {{Dlg::kCircleButton, "circle"},
                    {Dlg::kPolygonButton, "polygon"},
                    {Dlg::kEllipseButton, "ellipse"},
                    {Dlg::kRingButton, "Ring"}};
        for (const auto& row : rows) {
            // ShapeButton gives the button as a CButtonST, which is needed to read its hover
            // colour.
            CButtonST* button = dialog.ShapeButton(row.id);
            ASSERT_NE(button, nullptr) << row.id;
            EXPECT_EQ(button->toolTip(), row.tip);
            EXPECT_EQ(button->GetColor(CButtonST::BTNST_COLOR_FG_IN), RGB(0, 128, 0));
        }
        EXPECT_EQ(open.windowTitle().toStdString(), Text(407));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::kStopButton).GetString(), Text(409));
        open.reject();
    });
    dialog.DoModal();
}

// Stands outside the fixture because it needs the shipped texts, not numbered ones, and starts no
// run; it therefore makes its own card and restores the language itself.
TEST(EdgeDetectionDialogScreenshots, InBothLanguages) {
    const int saved = g_iLanguage;
    for (const auto& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        dialog_test::LoadLanguage(language);
        g_iLanguage = language.setting;
        CNewMotionCard card;
        card.m_Para.m_dContourOffsetDistance = 1.5;
        Dlg dialog(nullptr, &card);
        dialog_test::WhenOpen([&](QDialog& open) {
            open.adjustSize();
            // Lets the new size and layout take effect before the picture is taken.
            QApplication::processEvents();
            EXPECT_EQ(open.windowTitle().toStdString(),
                      std::string(GetLangText(Dlg::kTextCaption).GetString()));
            const QImage picture = open.grab().toImage();
            // A point just inside the corner, clear of the controls, shows whether the dialog's
            // background was painted.
            EXPECT_EQ(picture.pixelColor(2, 2), QColor(239, 247, 253));
            dialog_test::SaveScreenshot(open, std::string("edge_detection_") + language.name);
            open.reject();
        });
        dialog.DoModal();
    }
    g_iLanguage = saved;
    // Leaves the global table empty, as the shipped texts would otherwise reach the tests that
    // follow.
    g_LangTable.Clear();
}

}  // namespace
