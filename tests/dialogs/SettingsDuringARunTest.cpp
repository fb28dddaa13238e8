// While a job runs, its cutting thread reads the machine parameters: a settings dialog's OK or Apply writes
// nothing then, tells the operator, and keeps what was typed until the job has ended.
#include <gtest/gtest.h>

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "dialogs/settings/DlgFanAreas.h"
#include "dialogs/settings/DlgRouterRPMSetting.h"
#include "dialogs/settings/DlgTapePara.h"
#include "machine/card/RunFlags.h"
#include "tests/dialogs/SettingsTestSupport.h"

using namespace settings_test;

namespace {

// Makes a job appear to run by placing a thread in g_hCutThread[0] that keeps reading one machine
// parameter of the test's card. The dialogs are then asked to store twice: while the thread lives,
// when a message must come and the parameter must stay, and after EndJob, when the same typed text
// must be written. SetUp puts the card in the global pointer and TearDown ends the thread before
// it gives the old pointer back.
class SettingsDuringARun : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        m_previousCard = g_pMotionCard;
        g_pMotionCard = &card;
    }
    void TearDown() override {
        // Comes first because the thread reads the card; it also covers a test that left early
        // with its job still running.
        EndJob();
        g_pMotionCard = m_previousCard;
        SettingsFixture::TearDown();
    }
    // A cutting thread that reads the parameters as a run does, until the job ends.
    void StartJob(std::function<double(const MachineParameters&)> read) {
        // Reset before the thread starts: EndJob leaves the flag set, and the next case's loop
        // would end at once.
        m_stop = false;
        g_hCutThread[0] = ruviri::win::Thread([this, read] {
            double sum = 0;
            while (!m_stop) {
                sum += read(card.m_Para);
                std::this_thread::yield();
            }
            m_sum = sum;
        });
    }
    void EndJob() {
        // The flag has to be set before the slot is overwritten, or the loop would have no reason
        // to end.
        m_stop = true;
        g_hCutThread[0] = ruviri::win::Thread();
    }

    CNewMotionCard* m_previousCard = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_sum{0};
};

TEST_F(SettingsDuringARun, OkAndApplyWriteNothingUntilTheJobHasEnded) {
    // The button that stores (OK, or an Apply that leaves the window open).
    const auto ok = [](CSettingsDialog& d) { d.OnOK(); };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CSettingsDialog>(CNewMotionCard&)> open;
        int edit;
        const char* typed;
        std::function<double(const MachineParameters&)> field;
        double stored;
        std::function<void(CSettingsDialog&)> store;
        bool closes;
    };
    const Case cases[] = {
        {"router speeds",
         [](CNewMotionCard& c) { return std::make_unique<CDlgRouterRPMSetting>(nullptr, &c); }, 1386, "4500",
         [](const MachineParameters& p) { return p.m_iMaximalrpm4Router; }, 4500, ok, true},
        {"taping head", [](CNewMotionCard& c) { return std::make_unique<CDlgTapePara>(nullptr, &c); }, 1389,
         "8.25", [](const MachineParameters& p) { return p.m_dDisAfterCutTape; }, 8.25, ok, true},
        {"fan areas", [](CNewMotionCard& c) { return std::make_unique<CDlgFanAreas>(nullptr, &c); }, 1383, "3",
         [](const MachineParameters& p) { return p.m_iFrontAreaNum; }, 3,
         [](CSettingsDialog& d) { static_cast<CDlgFanAreas&>(d).OnApply(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        std::unique_ptr<CSettingsDialog> dialog = c.open(card);
        dialog->OnInitDialog();
        const double before = c.field(card.m_Para);
        // Typed before the job starts and never typed again, so the later store can only succeed
        // if the refusal kept the text.
        Type(*dialog, c.edit, c.typed);
        // The thread reads the very field that the dialog is about to store.
        StartJob(c.field);
        c.store(*dialog);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextJobRunning));
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(c.field(card.m_Para), before);
        EXPECT_EQ(Shown(*dialog, c.edit), c.typed);
        EndJob();
        c.store(*dialog);
        // Still the one box from the refusal: the second store raised no message.
        EXPECT_EQ(boxes.size(), 1u);
        // An Apply stores without accepting the dialog, so for the fan areas the result must stay
        // different from Accepted.
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.closes);
        EXPECT_EQ(c.field(card.m_Para), c.stored);
    }
}

}  // namespace
