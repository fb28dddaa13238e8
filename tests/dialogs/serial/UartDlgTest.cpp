// The serial port panel: its lists from the stored settings, opening and closing a port of a
// socat pair, the lamp and button captions, refreshing the list, refusals, and a device that
// goes away while the port is open.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>

#include "controls/LangQ.h"
#include "dialogs/serial/LinkLamp.h"
#include "dialogs/serial/UartDlg.h"
#include "tests/machine/CardTestSupport.h"
#include "tests/serial/core/SocatPair.h"
#include "tests/dialogs/serial/PanelTestSupport.h"

namespace {

using namespace std::chrono_literals;
using link_test::SocatPair;
using link_test::WaitFor;
using panel_test::Owner;
using panel_test::WriteProfile;

// The driver's trace lines are part of what is checked: switched on before the first one.
const bool kTraceOn = (::setenv("RUVIRI_TRACE", "1", 1), true);

// Fixture of the serial port panel tests. Each test gets a fresh pair of linked pseudo-terminals:
// one end is opened by the panel, the other can play the device. Panels are locals of the test
// bodies and are gone before the pair and the recorder.
class UartPanel : public ::testing::Test {
protected:
    // The default argument is needed because TEST_F creates the fixture without arguments.
    explicit UartPanel(const char* name = "panel") : pair(name) {}
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing socat gives
        // this one message instead of a row of misleading ones.
        ASSERT_TRUE(pair.Running()) << "socat did not make its pseudo-terminals; is socat installed "
                                       "(scripts/install-deps.sh)?";
        // Has to happen before a panel is made, since the port list is filled from this folder as
        // well.
        SetSerialLinkFolder(pair.Folder().string());
        // Each caption its own text, so that a caption of the wrong state shows.
        g_LangTable.SetTexts(card_test::NumberedTexts(9500));
    }
    void TearDown() override { SetSerialLinkFolder(""); }

    // A panel made as its owner makes it: notify target first, then the window.
    std::unique_ptr<CUartDlg> MakePanel() {
        auto panel = std::make_unique<CUartDlg>();
        panel->SetNotifyWindow(&owner.target);
        panel->OnInitDialog();
        panel->show();
        return panel;
    }
    // As in the TCP panel's tests, the control id in decimal is the object name.
    static QComboBox* List(CUartDlg& panel, int id) {
        return panel.findChild<QComboBox*>(QString::number(id));
    }
    static std::vector<int> Indices(CUartDlg& panel) {
        std::vector<int> indices;
        // The order is that of the four numbers in the stored "BDSE" text, not of the ids: speed,
        // data bits, stop bits, parity. "5-1-0-1" therefore compares directly with {5, 1, 0, 1}.
        for (const int id : {1007, 1012, 1010, 1011})
            indices.push_back(List(panel, id)->currentIndex());
        return indices;
    }
    static int Lamp(CUartDlg& panel) { return panel.findChild<CLinkLamp*>("1027")->Bitmap(); }
    static QString Caption(CUartDlg& panel) { return panel.findChild<QPushButton*>("1002")->text(); }

    SocatPair pair;
    Owner owner;
};

TEST_F(UartPanel, WithoutStoredSettingsShowsTheDefaults) {
    WriteProfile({});
    auto panel = MakePanel();
    QComboBox* ports = List(*panel, 1005);
    EXPECT_EQ(ports->currentIndex(), 0);
    EXPECT_EQ(ports->itemText(ports->count() - 1), LangQ(3062));
    // The refresh entry is recognised by this data role, so neither its translated text nor its
    // position has to be compared.
    EXPECT_TRUE(ports->itemData(ports->count() - 1, CUartDlg::kRefreshEntryRole).toBool());
    // findText gives -1 for a missing entry, so this only asks that the pair's end is listed; the
    // machine's own ports may stand before it.
    EXPECT_GE(ports->findText(QString::fromStdString(pair.End0())), 0);
    EXPECT_EQ(List(*panel, 1007)->currentText(), "115200");
    EXPECT_EQ(List(*panel, 1012)->currentText(), "8");
    EXPECT_EQ(List(*panel, 1010)->currentText(), "1");
    EXPECT_EQ(List(*panel, 1011)->currentText(), "none");
    // The trailing space belongs to the entry's text.
    EXPECT_EQ(List(*panel, 1011)->itemText(1), "odd ");
    EXPECT_EQ(Lamp(*panel), CLinkLamp::kDark);
    EXPECT_EQ(Caption(*panel), LangQ(3054));
    EXPECT_EQ(panel->Send("x"), -1);
    panel_test::SaveScreenshot(*panel, "uart-panel-defaults");
}

TEST_F(UartPanel, AppliesTheStoredSettings) {
    struct Case {
        QString port;
        QString bdse;
        bool portFound;
        std::vector<int> indices;
    };
    const QString stored = QString::fromStdString(pair.End1());
    // Port and numbers are applied independently: a vanished port falls back to entry 0 while its
    // "5-1-0-1" still counts. Text that is no number gives index 0 in all four lists, and so does
    // "99999999999-9-9-9". "1-2-3" has no fourth number; its first two are kept and the last two
    // lists end at 0.
    for (const Case& c :
         {Case{stored, "3-2-2-2", true, {3, 2, 2, 2}},
          Case{"/dev/vanished-port", "5-1-0-1", false, {5, 1, 0, 1}},
          Case{stored, "NULL", true, {0, 0, 0, 0}}, Case{stored, "1-2-3", true, {1, 2, 0, 0}},
          Case{stored, "a-b", true, {0, 0, 0, 0}}, Case{stored, "99999999999-9-9-9", true, {0, 0, 0, 0}}}) {
        WriteProfile({{"ComName", c.port}, {"BDSE", c.bdse}});
        auto panel = MakePanel();
        QComboBox* ports = List(*panel, 1005);
        if (c.portFound)
            EXPECT_EQ(ports->currentText(), c.port) << c.bdse.toStdString();
        else
            EXPECT_EQ(ports->currentIndex(), 0);
        EXPECT_EQ(Indices(*panel), c.indices) << c.bdse.toStdString();
    }
}

TEST_F(UartPanel, OpensLocksTheListsAndCloses) {
    WriteProfile({{"ComName", QString::fromStdString(pair.End0())}, {"BDSE", "9-3-0-0"}});
    auto panel = MakePanel();
    panel->findChild<QPushButton*>("1002")->click();
    ASSERT_EQ(panel->IsOpen(), 1) << (owner.boxes.empty() ? "" : owner.boxes.front());
    EXPECT_EQ(Lamp(*panel), CLinkLamp::kLit);
    EXPECT_EQ(Caption(*panel), LangQ(3055));
    // The settings are locked while the port is open and released by the close below.
    for (const int id : {1005, 1007, 1012, 1010, 1011})
        EXPECT_FALSE(List(*panel, id)->isEnabled()) << id;
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeUartOpened) == 1; }));
    panel_test::SaveScreenshot(*panel, "uart-panel-open");

    // Bytes from the device arrive through the notices.
    iUart device;
    // The test opens the other end of the pair with a driver of its own and so plays the device.
    device.SetConfig(CString(pair.End1()), DCB());
    ASSERT_TRUE(device.Open(true));
    std::string got;
    QObject::connect(&owner.target, &LinkNoticeTarget::OnReceive, [&](quintptr code, qintptr tag) {
        CString data;
        CString from;
        if (code == kNoticeUartData && panel->Receive(data, from, code, tag) > 0)
            got += data.str();
    });
    // The length 4 is explicit because the last byte is zero: 0x02, 'o', 'k', 0. Control bytes and
    // zeros have to pass in both directions.
    ASSERT_EQ(device.WriteOverlapped(CString(std::string("\x02ok\0", 4))), 4);
    ASSERT_TRUE(WaitFor([&] { return got.size() >= 4; }));
    EXPECT_EQ(got, std::string("\x02ok\0", 4));
    EXPECT_EQ(panel->Send(CString(std::string("\0\x01", 2))), 2);

    // The lamp toggles like the button.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent returns after the lamp has handled the press, so the closed state can be checked
    // without waiting; only the notice comes later.
    QCoreApplication::sendEvent(panel->findChild<CLinkLamp*>("1027"), &press);
    EXPECT_EQ(panel->IsOpen(), 0);
    EXPECT_EQ(Lamp(*panel), CLinkLamp::kDark);
    EXPECT_EQ(Caption(*panel), LangQ(3054));
    EXPECT_TRUE(List(*panel, 1007)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeUartClosed) == 1; }));
    // The driver itself must be closed as well, not just the state the panel shows.
    EXPECT_FALSE(panel->Driver().IsOpen());
    EXPECT_EQ(panel->Send("x"), -1);
    // A close asked for by the user brings up no message, unlike the loss of the device in the
    // last test.
    EXPECT_TRUE(owner.boxes.empty());
}

// The refresh entry is named in the language of the moment and still rebuilds the list after the
// language changed under the open panel; a port never counts as the entry.
TEST_F(UartPanel, RefreshRebuildsTheListInEitherLanguage) {
    struct Case {
        const char* first;
        const char* then;
        const char* refreshFirst;
        const char* refreshThen;
    };
    for (const Case& c : {Case{"ENGLISH.txt", "OTHER.txt", "Refresh ports", "刷新串口"},
                          Case{"OTHER.txt", "ENGLISH.txt", "刷新串口", "Refresh ports"}}) {
        SCOPED_TRACE(c.first);
        // Real language files take the place of the numbered texts here, because the test compares
        // the wording of the entry.
        LoadLangFile(g_LangTable, (std::string(RUVIRI_LANG_DIR "/") + c.first).c_str());
        WriteProfile({});
        auto panel = MakePanel();
        QComboBox* ports = List(*panel, 1005);
        const int before = ports->count();
        // At least the two ends of the pair and the refresh entry.
        ASSERT_GE(before, 3);
        EXPECT_EQ(ports->itemText(before - 1), QString::fromUtf8(c.refreshFirst));
        for (int i = 0; i < before - 1; ++i)
            EXPECT_FALSE(ports->itemData(i, CUartDlg::kRefreshEntryRole).toBool()) << i;
        // Choosing a port rebuilds nothing.
        const std::filesystem::path added = pair.Folder() / "ttyV2";
        // A third link in the folder, leading to the same terminal as End0. The panel can only
        // learn of it by reading the folder again, so the count of the list tells whether a
        // rebuild took place.
        std::filesystem::create_symlink(std::filesystem::read_symlink(pair.End0()), added);
        ports->setCurrentIndex(1);
        // Emitted by hand, as setting the index alone does not count as a choice by the user.
        emit ports->activated(1);
        EXPECT_EQ(ports->count(), before);
        EXPECT_EQ(ports->currentIndex(), 1);
        // The language changes while the panel is kept: shown again, its entry speaks the new one.
        panel->hide();
        LoadLangFile(g_LangTable, (std::string(RUVIRI_LANG_DIR "/") + c.then).c_str());
        panel->show();
        // Still at before - 1: showing the panel again renames the entry but does not rebuild the
        // list, so the new link is not in it yet.
        EXPECT_EQ(ports->itemText(before - 1), QString::fromUtf8(c.refreshThen));
        ports->setCurrentIndex(before - 1);
        emit ports->activated(before - 1);
        // One more than before, for the added link. The rebuild also moves the selection from the
        // refresh entry back to entry 0.
        EXPECT_EQ(ports->count(), before + 1);
        EXPECT_GE(ports->findText(QString::fromStdString(added.string())), 0);
        EXPECT_EQ(ports->currentIndex(), 0);
        EXPECT_EQ(ports->itemText(ports->count() - 1), QString::fromUtf8(c.refreshThen));
        // Without this the second pass would find the link already there, and create_symlink would
        // throw.
        std::filesystem::remove(added);
        // The rebuilt entry opens nothing either.
        ports->setCurrentIndex(ports->count() - 1);
        owner.boxes.clear();
        panel->ToggleOpen();
        EXPECT_EQ(panel->IsOpen(), 0);
        // The expected text is looked up now, so it is in the language loaded second.
        EXPECT_EQ(owner.boxes, std::vector<std::string>{GetLangText(3056).GetString()});
    }
}

TEST_F(UartPanel, RefusesWhatIsNotAListedPort) {
    WriteProfile({});
    auto panel = MakePanel();
    QComboBox* ports = List(*panel, 1005);
    // The refresh entry, and an empty list.
    ports->setCurrentIndex(ports->count() - 1);
    panel->ToggleOpen();
    // An empty combo box has the current index -1, a different case from the refresh entry, yet it
    // must be refused with the same message.
    ports->clear();
    panel->ToggleOpen();
    EXPECT_EQ(owner.boxes,
              (std::vector<std::string>{GetLangText(3056).GetString(), GetLangText(3056).GetString()}));
    EXPECT_EQ(panel->IsOpen(), 0);
    EXPECT_EQ(owner.Count(kNoticeUartOpened), 0);
}

TEST_F(UartPanel, APortGoneBeforeOpeningFailsToOpen) {
    const std::filesystem::path link = pair.Folder() / "ttyGone";
    // The link is made before the panel, so that the panel lists and selects it, and removed
    // before ToggleOpen, so that only the opening itself can find out that it is gone.
    std::filesystem::create_symlink(std::filesystem::read_symlink(pair.End0()), link);
    WriteProfile({{"ComName", QString::fromStdString(link.string())}, {"BDSE", "9-3-0-0"}});
    auto panel = MakePanel();
    ASSERT_EQ(List(*panel, 1005)->currentText().toStdString(), link.string());
    std::filesystem::remove(link);
    // Captures only what ToggleOpen writes. The trace lines go to stderr and depend on
    // RUVIRI_TRACE, which is set when the program starts.
    testing::internal::CaptureStderr();
    panel->ToggleOpen();
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(owner.boxes, std::vector<std::string>{GetLangText(3057).GetString()});
    EXPECT_EQ(panel->IsOpen(), 0);
    EXPECT_EQ(Lamp(*panel), CLinkLamp::kDark);
    EXPECT_NE(trace.find("Open " + link.string() + " Fail\n"), std::string::npos) << trace;
}

TEST_F(UartPanel, ADeviceThatGoesAwayClosesThePanel) {
    WriteProfile({{"ComName", QString::fromStdString(pair.End0())}, {"BDSE", "9-3-0-0"}});
    auto panel = MakePanel();
    panel->ToggleOpen();
    ASSERT_EQ(panel->IsOpen(), 1);
    // The opened notice is awaited first, so that the device is lost only after the opening has
    // been fully reported.
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeUartOpened) == 1; }));
    // Ending socat takes both pseudo-terminals away, which to the panel is like a device being
    // unplugged. Nobody calls ToggleOpen here; the panel has to close by itself.
    pair.Kill();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeUartClosed) == 1; }));
    // The loss must be noticed within a second, although nothing is sent or received meanwhile.
    EXPECT_LT(std::chrono::steady_clock::now() - killed, 1s);
    EXPECT_EQ(panel->IsOpen(), 0);
    EXPECT_EQ(panel->Send("x"), -1);
    EXPECT_EQ(Lamp(*panel), CLinkLamp::kDark);
    EXPECT_TRUE(List(*panel, 1005)->isEnabled());
    EXPECT_FALSE(panel->Driver().IsOpen());
    // The operator is told once, naming the port.
    ASSERT_TRUE(WaitFor([&] { return !owner.boxes.empty(); }));
    // Waits out 300 ms so that a second message box, if there were one, would be recorded before
    // the comparison with exactly one.
    WaitFor([] { return false; }, 300ms);
    EXPECT_EQ(owner.boxes, std::vector<std::string>{"The serial port " + pair.End0() +
                                                    " was closed: the device is no longer there."});
    // Notices that come after the close are answered with -1, whatever their code and tag.
    for (const WPARAM code :
         {kNoticeUartOpened, kNoticeUartClosed, kNoticeUartData, kNoticeNetData, kNoticeClientData}) {
        for (const LPARAM tag : {LPARAM{0}, LPARAM{1}, LPARAM{-1}, LPARAM{12345}}) {
            CString data("kept");
            CString from;
            EXPECT_EQ(panel->Receive(data, from, code, tag), -1);
        }
    }
    panel_test::SaveScreenshot(*panel, "uart-panel-device-gone");
}

}  // namespace
