// The TCP panel: its fields from the stored settings, the port clamp, the client link, the
// server with its client list and targets, and the failures that leave it offline. Every peer
// is on the loopback address and started by the test.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include "base/LangFormat.h"
#include "controls/LangQ.h"
#include "dialogs/serial/LinkLamp.h"
#include "dialogs/serial/NetDlg.h"
#include "tests/machine/CardTestSupport.h"
#include "tests/serial/core/SocatPair.h"
#include "tests/dialogs/serial/PanelTestSupport.h"

namespace {

using namespace std::chrono_literals;
using link_test::WaitFor;
using panel_test::Owner;
using panel_test::WriteProfile;

constexpr std::uint32_t kLoopback = (127u << 24) | 1u;

// Builds the "netConfig" value through FormatNetConfig, which joins the four numbers with dashes:
// address, protocol, destination port, local port. The protocol is the index in list 1114: 0 for
// TCP Client, 1 for TCP Server, 2 for UDP.
QString StoredNetConfig(std::uint32_t address, int protocol, int destination, int local) {
    NetConfig config;
    config.address = address;
    config.protocol = protocol;
    config.destinationPort = destination;
    config.localPort = local;
    return QString::fromStdString(FormatNetConfig(config));
}

// A port nobody listens on just now.
quint16 FreePort() {
    // Port 0 lets the system choose. The number is read before the probe's destructor closes the
    // listener, so the caller gets a port that has just been released.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

// Fixture of the TCP panel tests. A test writes the profile first and calls MakePanel after it,
// because the panel takes its fields from the stored settings while it is being made.
class NetPanel : public ::testing::Test {
protected:
    // Each caption its own text, so that a caption of the wrong state shows (an empty table would
    // give every caption the same empty text).
    void SetUp() override { g_LangTable.SetTexts(card_test::NumberedTexts(9500)); }
    // The notify target is set before OnInitDialog. The panel is shown last, and the visibility
    // checks depend on that: a child of a hidden parent reports isVisible() as false whatever its
    // own state.
    std::unique_ptr<CNetDlg> MakePanel() {
        auto panel = std::make_unique<CNetDlg>();
        panel->SetNotifyWindow(&owner.target);
        panel->OnInitDialog();
        panel->show();
        return panel;
    }
    // The control ids are the widgets' object names in decimal. findChild gives null when no child
    // has both this name and type T, and the tests dereference the result directly, so a wrong id
    // or type crashes instead of failing a check.
    template <class T>
    static T* Item(CNetDlg& panel, int id) {
        return panel.findChild<T*>(QString::number(id));
    }
    // All entries of the connection list in order. Entry 0 stands for all connections, so the size
    // is the number of clients plus one; the tests wait on that size to learn that a client has
    // come or gone.
    static QStringList Clients(CNetDlg& panel) {
        QStringList entries;
        QComboBox* list = Item<QComboBox>(panel, 1120);
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        return entries;
    }
    // Belongs to the fixture while the panels are locals of the test bodies, so the notify target
    // outlives each panel that points to it.
    Owner owner;
};

TEST_F(NetPanel, WithoutStoredSettingsShowsTheDefaults) {
    WriteProfile({});
    auto panel = MakePanel();
    EXPECT_EQ(Item<QLineEdit>(*panel, 1110)->text(), "192.168.1.200");
    EXPECT_EQ(Item<QLineEdit>(*panel, 1115)->text(), "8899");
    EXPECT_EQ(Item<QLineEdit>(*panel, 1116)->text(), "9000");
    QComboBox* protocol = Item<QComboBox>(*panel, 1114);
    EXPECT_EQ(protocol->currentText(), "TCP Client");
    EXPECT_EQ(protocol->itemText(1), "TCP Server");
    EXPECT_EQ(protocol->itemText(2), "UDP");
    EXPECT_FALSE(protocol->isEnabled());
    // The local port field stays hidden while the protocol is TCP Client, although its text is
    // already filled in.
    EXPECT_FALSE(Item<QLineEdit>(*panel, 1116)->isVisible());
    EXPECT_EQ(Clients(*panel), QStringList{LangQ(3046)});
    EXPECT_EQ(Item<CLinkLamp>(*panel, 1117)->Bitmap(), CLinkLamp::kDark);
    EXPECT_EQ(Item<QPushButton>(*panel, 1118)->text(), LangQ(3041));
    EXPECT_EQ(panel->IsOpen(), 0);
    // Without a link Send answers -1, which cannot be mistaken for a count of bytes sent.
    EXPECT_EQ(panel->Send("x"), -1);
    panel_test::SaveScreenshot(*panel, "net-panel-defaults");
    // Garbage stored gives the same defaults.
    for (const char* garbage : {"a-b", "1-2-3", "99999999999-0-99999999999-1"}) {
        // The three texts are bad in different ways: no numbers at all, three fields instead of
        // four, and four fields of which 99999999999 is above the 32-bit limit of 4294967295. One
        // bad value resets the other fields too.
        WriteProfile({{"netConfig", garbage}});
        auto other = MakePanel();
        EXPECT_EQ(Item<QLineEdit>(*other, 1110)->text(), "192.168.1.200") << garbage;
        EXPECT_EQ(Item<QLineEdit>(*other, 1115)->text(), "8899") << garbage;
        EXPECT_EQ(Item<QComboBox>(*other, 1114)->currentIndex(), 0) << garbage;
    }
}

// The panel is kept across a change of language: shown again, its list of connections names
// "all connections" in the new language.
TEST_F(NetPanel, ShownAgainItSpeaksTheLanguageChosenMeanwhile) {
    WriteProfile({});
    auto panel = MakePanel();
    // The same panel object is hidden and shown again, not made anew, so the new text has to reach
    // a list that was already filled.
    panel->hide();
    std::vector<CString> texts = card_test::NumberedTexts(9500);
    texts[3046] = "every connection";
    g_LangTable.SetTexts(texts);
    panel->show();
    EXPECT_EQ(Clients(*panel), QStringList{"every connection"});
}

TEST_F(NetPanel, APortAbove65535BecomesItOnLosingTheFocus) {
    WriteProfile({});
    auto panel = MakePanel();
    for (const int id : {1115, 1116}) {
        QLineEdit* edit = Item<QLineEdit>(*panel, id);
        edit->setText("70000");
        // The event goes straight to the field, so the test does not depend on the window really
        // holding the focus. sendEvent returns after the field has handled it, so the text can be
        // read at once; it does not take ownership, so one event on the stack serves both calls.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->text(), "65535") << id;
        edit->setText("1234");
        QCoreApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->text(), "1234") << id;
    }
}

TEST_F(NetPanel, SavesWhatItShows) {
    WriteProfile({{"netConfig", StoredNetConfig(kLoopback, 2, 1234, 4321)}});
    auto panel = MakePanel();
    EXPECT_EQ(Item<QLineEdit>(*panel, 1110)->text(), "127.0.0.1");
    // Only the destination port is edited, from 1234 to 555. Protocol 2 and local port 4321 must
    // come back as they were stored, which shows that saving writes all four fields and not just
    // the changed one.
    Item<QLineEdit>(*panel, 1115)->setText("555");
    panel->SaveSettings();
    // Opened only after SaveSettings, so the value is read through a settings object of the test's
    // own.
    const std::unique_ptr<QSettings> profile = OpenPanelProfile();
    EXPECT_EQ(profile->value("Config/netConfig").toString(), "2130706433-2-555-4321");
}

TEST_F(NetPanel, ClientLinksToItsServer) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> peers;
    // The loop takes every connection that is pending when the signal arrives. The sockets stay
    // owned by the server, so plain pointers are enough as long as the server lives.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* peer = server.nextPendingConnection())
            peers.push_back(peer);
    });
    WriteProfile({{"netConfig", StoredNetConfig(kLoopback, 0, server.serverPort(), 9000)}});
    auto panel = MakePanel();
    panel->findChild<QPushButton*>("1118")->click();
    // Online from the click on, while the connection may still be under way. IsOpen is checked
    // only after the opened notice.
    EXPECT_EQ(panel->IsOnline(), 1);
    EXPECT_EQ(Item<QPushButton>(*panel, 1118)->text(), LangQ(3042));
    // The two ends learn of the connection separately, so both are awaited; peers[0] is used right
    // below.
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeNetOpened) == 1 && !peers.empty(); }));
    EXPECT_EQ(panel->IsOpen(), 1);
    // The panel's local port is the peer port of the socket the server accepted, which lets the
    // test check a number the system picked.
    EXPECT_EQ(Item<QLabel>(*panel, 1119)->text(), QString("Local:127.0.0.1:%1\n").arg(peers[0]->peerPort()));
    EXPECT_FALSE(Item<QLineEdit>(*panel, 1115)->isEnabled());
    panel_test::SaveScreenshot(*panel, "net-panel-client-online");

    // The length 3 is given explicitly because the text starts with a zero byte; taken as a C
    // string it would be empty. The zero has to be sent and counted like any other byte.
    EXPECT_EQ(panel->Send(CString(std::string("\0hi", 3))), 3);
    ASSERT_TRUE(WaitFor([&] { return peers[0]->bytesAvailable() >= 3; }));
    EXPECT_EQ(peers[0]->readAll(), QByteArray("\0hi", 3));
    std::string got;
    // A notice carries only a code and a tag; the bytes are fetched by handing both back to
    // Receive. The pieces are appended because TCP may split "ack" over several notices. As a
    // client the panel has a single peer, so it leaves the sender text alone.
    QObject::connect(&owner.target, &LinkNoticeTarget::OnReceive, [&](quintptr code, qintptr tag) {
        CString data;
        CString from("untouched");
        if (code == kNoticeNetData && panel->Receive(data, from, code, tag) > 0) {
            got += data.str();
            EXPECT_EQ(from.str(), "untouched");
        }
    });
    peers[0]->write("ack");
    ASSERT_TRUE(WaitFor([&] { return got == "ack"; }));

    panel->ToggleLink();
    // The state changes inside ToggleLink itself; only the closed notice has to be waited for.
    EXPECT_EQ(panel->IsOnline(), 0);
    EXPECT_EQ(panel->IsOpen(), 0);
    EXPECT_EQ(panel->Send("x"), -1);
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeNetClosed) == 1; }));
    for (const WPARAM code : {kNoticeNetOpened, kNoticeNetClosed, kNoticeNetData, kNoticeClientAccepted,
                              kNoticeClientData, kNoticeUartData}) {
        // Six codes with five tags each make 30 calls. They include tags that may have been valid
        // before the close and a code of the serial port panel; each must be answered with -1.
        for (const LPARAM tag : {LPARAM{0}, LPARAM{1}, LPARAM{2}, LPARAM{-1}, LPARAM{99999}}) {
            CString data;
            CString from;
            EXPECT_EQ(panel->Receive(data, from, code, tag), -1);
        }
    }
}

TEST_F(NetPanel, RefusedConnectBringsItOffline) {
    // FreePort has closed its listener, so nothing accepts on this port and the loopback
    // connection is refused.
    WriteProfile({{"netConfig", StoredNetConfig(kLoopback, 0, FreePort(), 9000)}});
    auto panel = MakePanel();
    panel->ToggleLink();
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeNetClosed) == 1; }));
    // The box text is nested: language text 3075 is inserted into language text 3064. Comparing
    // the whole vector also proves that exactly one box came up.
    EXPECT_EQ(owner.boxes, std::vector<std::string>{
                               ruviri::FormatLangText(3064, ruviri::FormatLangText(3075)).GetString()});
    EXPECT_EQ(panel->IsOnline(), 0);
    EXPECT_EQ(Item<CLinkLamp>(*panel, 1117)->Bitmap(), CLinkLamp::kDark);
    EXPECT_EQ(Item<QPushButton>(*panel, 1118)->text(), LangQ(3041));
}

TEST_F(NetPanel, ServerServesItsClientsByTheListSelection) {
    const quint16 port = FreePort();
    // A server listens on the local port, the last field. The 8899 only fills the destination
    // field, which plays no part here.
    WriteProfile({{"netConfig", StoredNetConfig(kLoopback, 1, 8899, port)}});
    auto panel = MakePanel();
    panel->ToggleLink();
    // On failure the first recorded message box is printed, which tells why the server did not
    // start.
    ASSERT_EQ(panel->IsOnline(), 1) << (owner.boxes.empty() ? "" : owner.boxes.front());
    EXPECT_EQ(panel->GetClientTarget(), 0);
    EXPECT_EQ(panel->IsOpen(), 0);  // linked only once a client is there
    EXPECT_EQ(panel->Send("x"), -1);

    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // Entry 0 is there from the start, so after client i the list holds i + 2 entries: 2, 3 and
    // then 4.
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, port);
        // One at a time, so the list order is the connect order.
        ASSERT_TRUE(WaitFor([&] { return Clients(*panel).size() == i + 2; })) << i;
    }
    EXPECT_EQ(owner.Count(kNoticeClientAccepted), 3);
    const QStringList entries = Clients(*panel);
    // The list shows each client by the address and port the server sees, which is the client's
    // own local port. Client i stands at entry i + 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entries[i + 1], QString("127.0.0.1:%1").arg(clients[i]->localPort()));
    EXPECT_EQ(panel->IsOpen(), 1);
    Item<QComboBox>(*panel, 1120)->show();
    panel_test::SaveScreenshot(*panel, "net-panel-server-three-clients");

    // Index 0: all three, and the sum.
    EXPECT_EQ(panel->Send("all"), 9);
    for (auto& client : clients)
        ASSERT_TRUE(WaitFor([&] { return client->bytesAvailable() >= 3; }));
    for (auto& client : clients)
        EXPECT_EQ(client->readAll(), "all");
    // Index 2: only the second.
    QComboBox* list = Item<QComboBox>(*panel, 1120);
    list->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // test emits it to stand for that choice.
    emit list->activated(2);
    EXPECT_EQ(panel->GetClientTarget(), 2);
    EXPECT_EQ(panel->Send("two"), 3);
    ASSERT_TRUE(WaitFor([&] { return clients[1]->bytesAvailable() >= 3; }));
    EXPECT_EQ(clients[1]->readAll(), "two");
    // The condition is never true, so this waits out the full 100 ms and gives bytes sent to the
    // wrong client time to arrive before the two checks for zero.
    WaitFor([] { return false; }, 100ms);
    EXPECT_EQ(clients[0]->bytesAvailable(), 0);
    EXPECT_EQ(clients[2]->bytesAvailable(), 0);

    // A client's bytes name it; a notice of a connection that has gone is dropped.
    std::vector<std::pair<std::string, std::string>> got;
    std::vector<LPARAM> tags;
    QObject::connect(&owner.target, &LinkNoticeTarget::OnReceive, [&](quintptr code, qintptr tag) {
        if (code != kNoticeClientData)
            return;
        // Kept even if Receive delivers nothing, because a tag is used again below, after its
        // connection has gone.
        tags.push_back(tag);
        CString data;
        CString from;
        if (panel->Receive(data, from, code, tag) > 0)
            got.emplace_back(data.str(), from.str());
    });
    clients[2]->write("hello");
    ASSERT_TRUE(WaitFor([&] { return !got.empty(); }));
    EXPECT_EQ(got[0].first, "hello");
    // Unlike the client link, the server fills in the sender, with line breaks around it so that
    // it can stand between the data of different clients.
    EXPECT_EQ(got[0].second,
              QString("\n【From: 127.0.0.1:%1】\n").arg(clients[2]->localPort()).toStdString());

    // Clients leave; the last one clears the link flag.
    clients[0]->disconnectFromHost();
    clients[2]->disconnectFromHost();
    // Entry 0 and clients[1] are left, so the link flag must still be set.
    ASSERT_TRUE(WaitFor([&] { return Clients(*panel).size() == 2; }));
    EXPECT_EQ(panel->IsOpen(), 1);
    CString data;
    CString from;
    // Only clients[2] has written so far, so tags[0] belongs to it, and it has just left the list.
    EXPECT_EQ(panel->Receive(data, from, kNoticeClientData, tags[0]), -1);  // that connection is gone
    clients[1]->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return Clients(*panel).size() == 1; }));
    EXPECT_EQ(panel->IsOpen(), 0);
    EXPECT_EQ(panel->Send("x"), -1);
    // The two flags differ for a server: IsOnline tells that it listens, IsOpen that at least one
    // client is connected.
    EXPECT_EQ(panel->IsOnline(), 1);  // still listening
}

TEST_F(NetPanel, AClientsLastBytesArriveBeforeItLeavesTheList) {
    const quint16 port = FreePort();
    WriteProfile({{"netConfig", StoredNetConfig(kLoopback, 1, 8899, port)}});
    auto panel = MakePanel();
    panel->ToggleLink();
    ASSERT_EQ(panel->IsOnline(), 1);
    std::string got;
    std::vector<int> listSizeAtData;
    QObject::connect(&owner.target, &LinkNoticeTarget::OnReceive, [&](quintptr code, qintptr tag) {
        if (code != kNoticeClientData)
            return;
        // The list size is noted at each data notice. It must be 2 every time, entry 0 and the
        // client; a 1 would mean that the client was removed before its data was handed over.
        listSizeAtData.push_back(static_cast<int>(Clients(*panel).size()));
        CString data;
        CString from;
        if (panel->Receive(data, from, code, tag) > 0)
            got += data.str();
    });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(WaitFor([&] { return Clients(*panel).size() == 2; }));
    // 20000 bytes can arrive in several pieces, which makes it likely that some are still unread
    // when the disconnect is noticed.
    const std::string farewell(20000, 'b');
    client.write(farewell.data(), static_cast<qint64>(farewell.size()));
    // disconnectFromHost first sends what is still waiting to be written and closes after that, so
    // the whole text is on its way before the end of the connection.
    client.disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return Clients(*panel).size() == 1; }));
    EXPECT_EQ(got, farewell);
    for (const int size : listSizeAtData)
        EXPECT_EQ(size, 2);
    EXPECT_EQ(panel->IsOpen(), 0);
}

TEST_F(NetPanel, DisconnectingTheServerClosesEveryClient) {
    const quint16 port = FreePort();
    WriteProfile({{"netConfig", StoredNetConfig(kLoopback, 1, 8899, port)}});
    auto panel = MakePanel();
    panel->ToggleLink();
    ASSERT_EQ(panel->IsOnline(), 1);
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    // The clients connect without waiting for one another, as their order does not matter here:
    // entry 0 plus three clients is 4.
    ASSERT_TRUE(WaitFor([&] { return Clients(*panel).size() == 4; }));
    panel->ToggleLink();
    EXPECT_EQ(Clients(*panel), QStringList{LangQ(3046)});
    EXPECT_EQ(panel->IsOpen(), 0);
    for (auto& client : clients)
        ASSERT_TRUE(WaitFor([&] { return client->state() == QAbstractSocket::UnconnectedState; }));
    // The port is free again.
    QTcpServer again;
    // listen is tried again until it succeeds, since the system may need a moment to release the
    // port.
    EXPECT_TRUE(WaitFor([&] { return again.listen(QHostAddress::LocalHost, port); }));
}

TEST_F(NetPanel, TakenPortsLeaveItOffline) {
    QTcpServer taken;
    // Both blockers are bound to all IPv4 addresses with a port chosen by the system and stay open
    // to the end of the test, so the panel finds its local port in use.
    ASSERT_TRUE(taken.listen(QHostAddress::AnyIPv4, 0));
    QUdpSocket takenUdp;
    ASSERT_TRUE(takenUdp.bind(QHostAddress::AnyIPv4, 0));
    struct Case {
        int protocol;
        quint16 port;
        int message;  // language text
    };
    for (const Case& c : {Case{1, taken.serverPort(), 3048}, Case{2, takenUdp.localPort(), 3047}}) {
        // The recorder is shared by both passes; without the clearing, the second would also see
        // the first one's message.
        owner.boxes.clear();
        WriteProfile({{"netConfig", StoredNetConfig(kLoopback, c.protocol, 8899, c.port)}});
        auto panel = MakePanel();
        panel->ToggleLink();
        EXPECT_EQ(owner.boxes, std::vector<std::string>{GetLangText(c.message).GetString()});
        EXPECT_EQ(panel->IsOnline(), 0);
        EXPECT_EQ(panel->IsOpen(), 0);
        EXPECT_EQ(Item<CLinkLamp>(*panel, 1117)->Bitmap(), CLinkLamp::kDark);
        EXPECT_EQ(Item<QPushButton>(*panel, 1118)->text(), LangQ(3041));
    }
    // Counted over both passes: neither failure may have reported an opened link.
    EXPECT_EQ(owner.Count(kNoticeNetOpened), 0);
}

TEST_F(NetPanel, UdpSendsToItsPeerAndDropsStrangers) {
    QUdpSocket device;
    QUdpSocket stranger;
    ASSERT_TRUE(device.bind(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));
    // A probe of its own instead of FreePort, which tests a TCP port: TCP and UDP ports are
    // separate, so one being free says nothing about the other. The number is read before close,
    // which resets it.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 local = probe.localPort();
    probe.close();
    WriteProfile({{"netConfig", StoredNetConfig(kLoopback, 2, device.localPort(), local)}});
    auto panel = MakePanel();
    panel->ToggleLink();
    ASSERT_EQ(panel->IsOnline(), 1) << (owner.boxes.empty() ? "" : owner.boxes.front());
    // UDP has no connection to wait for, so the panel counts as open as soon as ToggleLink
    // returns, whereas a TCP server needs a client first.
    EXPECT_EQ(panel->IsOpen(), 1);
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeNetOpened) == 1; }));
    EXPECT_EQ(panel->Send("ping"), 4);
    ASSERT_TRUE(WaitFor([&] { return device.hasPendingDatagrams(); }));
    EXPECT_EQ(device.receiveDatagram().data(), "ping");

    std::vector<std::string> got;
    QObject::connect(&owner.target, &LinkNoticeTarget::OnReceive, [&](quintptr code, qintptr tag) {
        CString data;
        CString from;
        if (code == kNoticeNetData && panel->Receive(data, from, code, tag) > 0)
            got.push_back(data.str());
    });
    // The stranger sends from another port than the configured peer, and it sends first. The wait
    // below ends with the first accepted datagram, and 200 ms more leave time for one that should
    // have been dropped.
    stranger.writeDatagram("forged", QHostAddress::LocalHost, local);
    device.writeDatagram("pong", QHostAddress::LocalHost, local);
    ASSERT_TRUE(WaitFor([&] { return !got.empty(); }));
    WaitFor([] { return false; }, 200ms);
    EXPECT_EQ(got, std::vector<std::string>{"pong"});
    panel->ToggleLink();
    EXPECT_EQ(panel->IsOpen(), 0);
    EXPECT_EQ(panel->Send("x"), -1);
}

}  // namespace
