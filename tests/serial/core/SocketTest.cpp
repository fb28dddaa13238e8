// The TCP client and UDP socket on the loopback address, against peers the tests start: link
// notices, large transfers in bounded pieces, refused connects, peers that close, and datagrams
// of strangers.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <memory>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "platform/mfc/MessageBox.h"
#include "serial/core/UcomBase.h"
#include "serial/core/iSocket.h"
#include "tests/serial/core/SocatPair.h"

namespace {

using namespace std::chrono_literals;
using link_test::WaitFor;

struct Notice {
    quintptr code;
    qintptr tag;
};

// The owner and the panel of a socket, recording what they are told.
class LinkRecorder : public ISocketPanel {
public:
    LinkRecorder() {
        QObject::connect(&target, &LinkNoticeTarget::OnReceive, [this](quintptr code, qintptr tag) {
            notices.push_back({code, tag});
        });
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
    }
    ~LinkRecorder() override { ruviri::SetMessageBoxHandler(nullptr); }
    LRESULT OnLinkMessage(WPARAM code, LPARAM) override {
        panel.push_back(code);
        return 1;
    }
    int Count(quintptr code) const {
        return static_cast<int>(std::count_if(notices.begin(), notices.end(),
                                              [code](const Notice& n) { return n.code == code; }));
    }

    LinkNoticeTarget target;
    std::vector<Notice> notices;
    std::vector<WPARAM> panel;
    std::vector<std::string> boxes;
};

// A loopback server whose accepted connections the test drives.
struct TestServer {
    TestServer() {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = server.nextPendingConnection())
                peers.push_back(peer);
        });
    }
    QTcpServer server;
    std::vector<QTcpSocket*> peers;
};

// Answers every data notice with one receive, as an owner does, and keeps the pieces.
void ReceiveOnNotices(LinkRecorder& owner, iSocket& socket, std::string& got, std::size_t& largest,
                      int& closedAt) {
    QObject::connect(&owner.target, &LinkNoticeTarget::OnReceive, [&](quintptr code, qintptr) {
        if (code == kNoticeNetClosed && closedAt < 0)
            closedAt = static_cast<int>(got.size());
        if (code != kNoticeNetData)
            return;
        CString piece;
        const int n = socket.ReceiveText(piece);
        if (n > 0) {
            EXPECT_EQ(closedAt, -1) << "bytes after the closed notice";
            got += piece.str();
            largest = std::max(largest, static_cast<std::size_t>(n));
        }
    });
}

TEST(TcpClient, ConnectsAndCarriesTenMegabytesInBoundedPieces) {
    TestServer peer;
    LinkRecorder owner;
    iSocket socket;
    socket.SetWindows(&owner, &owner.target);
    ASSERT_TRUE(socket.Create(0, kSockStream));
    socket.Connect("127.0.0.1", peer.server.serverPort());
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeNetOpened) == 1 && !peer.peers.empty(); }));
    EXPECT_EQ(owner.panel, std::vector<WPARAM>{kPanelLinkUp});
    EXPECT_TRUE(socket.IsConnected());
    CString address;
    UINT port = 0;
    ASSERT_TRUE(socket.GetSockName(address, port));
    EXPECT_EQ(address.str(), "127.0.0.1");
    EXPECT_EQ(port, peer.peers[0]->peerPort());

    // The peer echoes; the owner sends 10 MB in pieces and takes the echo from the notices.
    QTcpSocket* echo = peer.peers[0];
    QObject::connect(echo, &QTcpSocket::readyRead, [echo] { echo->write(echo->readAll()); });
    std::string got;
    std::size_t largest = 0;
    int closedAt = -1;
    ReceiveOnNotices(owner, socket, got, largest, closedAt);
    std::string sent(10 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>((i * 131 + i / 9973) & 0xFF);
    for (std::size_t at = 0; at < sent.size(); at += 4086) {
        const int length = static_cast<int>(std::min<std::size_t>(4086, sent.size() - at));
        ASSERT_EQ(socket.Send(CString(sent.data() + at, length)), length);
    }
    ASSERT_TRUE(WaitFor([&] { return got.size() >= sent.size(); }, 180s)) << got.size();
    EXPECT_TRUE(got == sent);
    EXPECT_LE(largest, 4086u);
    EXPECT_TRUE(owner.boxes.empty());
}

// A refused connect and an address that cannot be one: one box each, in the language loaded.
TEST(TcpClient, AFailedConnectShowsOneMessageInTheLanguageAndCloses) {
    struct Case {
        const char* file;
        const char* refused;
        const char* invalid;
    };
    for (const Case& c : {Case{"OTHER.txt", "连接失败:连接被拒绝", "连接失败:无效地址"},
                          Case{"ENGLISH.txt", "Connection failed: connection refused",
                               "Connection failed: invalid address"}}) {
        SCOPED_TRACE(c.file);
        LoadLangFile(g_LangTable, (std::string(RUVIRI_LANG_DIR "/") + c.file).c_str());
        quint16 freePort = 0;
        {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            freePort = probe.serverPort();
        }
        {
            LinkRecorder owner;
            iSocket socket;
            socket.SetWindows(&owner, &owner.target);
            ASSERT_TRUE(socket.Create(0, kSockStream));
            socket.Connect("127.0.0.1", freePort);
            ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeNetClosed) == 1; }));
            // A little more time for a second message or notice to show up, if one were coming.
            WaitFor([] { return false; }, 200ms);
            EXPECT_EQ(owner.boxes, std::vector<std::string>{c.refused});
            EXPECT_EQ(owner.Count(kNoticeNetClosed), 1);
            EXPECT_EQ(owner.Count(kNoticeNetOpened), 0);
            EXPECT_EQ(owner.panel, std::vector<WPARAM>{kPanelLinkDown});
            EXPECT_FALSE(socket.IsConnected());
            EXPECT_EQ(socket.Send("x"), -1);
        }
        LinkRecorder owner;
        iSocket socket;
        socket.SetWindows(&owner, &owner.target);
        ASSERT_TRUE(socket.Create(0, kSockStream));
        socket.Connect("300.1.2.3", 80);
        ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeNetClosed) == 1; }));
        EXPECT_EQ(owner.boxes, std::vector<std::string>{c.invalid});
    }
    g_LangTable.Clear();
}

// A peer that accepts and then closes without a byte, and one that closes in the middle of
// sending: the owner gets the closed notice, after every byte that came before it.
TEST(TcpClient, PeersThatCloseEndInTheClosedNotice) {
    for (const std::size_t before : {std::size_t{0}, std::size_t{300000}}) {
        TestServer peer;
        LinkRecorder owner;
        iSocket socket;
        socket.SetWindows(&owner, &owner.target);
        std::string got;
        std::size_t largest = 0;
        int closedAt = -1;
        ReceiveOnNotices(owner, socket, got, largest, closedAt);
        ASSERT_TRUE(socket.Create(0, kSockStream));
        socket.Connect("127.0.0.1", peer.server.serverPort());
        ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeNetOpened) == 1 && !peer.peers.empty(); }));
        std::string sent(before, '\0');
        for (std::size_t i = 0; i < sent.size(); ++i)
            sent[i] = static_cast<char>(i % 251);
        peer.peers[0]->write(sent.data(), static_cast<qint64>(sent.size()));
        peer.peers[0]->disconnectFromHost();
        ASSERT_TRUE(WaitFor([&] { return closedAt >= 0; })) << before;
        EXPECT_EQ(static_cast<std::size_t>(closedAt), before);
        EXPECT_TRUE(got == sent) << before;
        EXPECT_EQ(owner.Count(kNoticeNetClosed), 1);
        EXPECT_FALSE(socket.IsConnected());
        CString data;
        EXPECT_EQ(socket.ReceiveText(data), -1);
        EXPECT_TRUE(owner.boxes.empty());
    }
}

TEST(TcpClient, APeerResetEndsTheLinkOnce) {
    TestServer peer;
    LinkRecorder owner;
    iSocket socket;
    socket.SetWindows(&owner, &owner.target);
    std::string got;
    std::size_t largest = 0;
    int closedAt = -1;
    ReceiveOnNotices(owner, socket, got, largest, closedAt);
    ASSERT_TRUE(socket.Create(0, kSockStream));
    socket.Connect("127.0.0.1", peer.server.serverPort());
    ASSERT_TRUE(WaitFor([&] { return owner.Count(kNoticeNetOpened) == 1 && !peer.peers.empty(); }));
    // A close without lingering sends a reset instead of the orderly end.
    const linger reset{1, 0};
    ASSERT_EQ(::setsockopt(static_cast<int>(peer.peers[0]->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                           sizeof reset),
              0);
    peer.peers[0]->abort();
    ASSERT_TRUE(WaitFor([&] { return closedAt >= 0; }));
    WaitFor([] { return false; }, 200ms);
    EXPECT_EQ(owner.Count(kNoticeNetClosed), 1);
    EXPECT_LE(owner.boxes.size(), 1u);
    for (const std::string& box : owner.boxes)
        EXPECT_EQ(box, "Socket read error!");
    EXPECT_FALSE(socket.IsConnected());
    CString data;
    EXPECT_EQ(socket.ReceiveText(data), -1);
}

// A UDP socket on the loopback address whose named peer is device; the owner takes each datagram
// as it is told of it.
class Udp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.bind(QHostAddress::LocalHost, 0));
        socket.SetWindows(&owner, &owner.target);
        ASSERT_TRUE(socket.Create(0, kSockDgram));
        socket.SetPeer("127.0.0.1", device.localPort());
        CString address;
        ASSERT_TRUE(socket.GetSockName(address, port));
        QObject::connect(&owner.target, &LinkNoticeTarget::OnReceive, [this](quintptr code, qintptr) {
            if (code != kNoticeNetData)
                return;
            CString data;
            CString from;
            if (socket.ReceiveTextFrom(data, from) > 0) {
                got.push_back(data.str());
                senders.push_back(from.str());
            }
        });
    }

    // Sends text from the socket from to the tested one.
    void SendFrom(QUdpSocket& from, const std::string& text) {
        from.writeDatagram(text.c_str(), QHostAddress::LocalHost, static_cast<quint16>(port));
    }

    QUdpSocket device;
    LinkRecorder owner;
    iSocket socket;
    UINT port = 0;
    std::vector<std::string> got;      // the datagrams the owner took, in order
    std::vector<std::string> senders;  // the "from" text of each
};

TEST_F(Udp, TalksToItsNamedPeerOnly) {
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));

    EXPECT_EQ(socket.SendTo(CString(std::string("a\0b", 3)), device.localPort(), "127.0.0.1"), 3);
    ASSERT_TRUE(WaitFor([&] { return device.hasPendingDatagrams(); }));
    EXPECT_EQ(device.receiveDatagram().data(), QByteArray("a\0b", 3));

    SendFrom(stranger, "forged");
    SendFrom(device, "real");
    ASSERT_TRUE(WaitFor([&] { return !got.empty(); }));
    WaitFor([] { return false; }, 200ms);
    EXPECT_EQ(got, std::vector<std::string>{"real"});
    EXPECT_EQ(senders.front(), "\n【From: 127.0.0.1:" + std::to_string(device.localPort()) + "】\n");
}

// The link keeps hearing its peer: datagrams one by one, with the owner taking each as it is told,
// and a burst sent at once, all arrive in order.
TEST_F(Udp, EveryDatagramOfThePeerArrives) {
    std::vector<std::string> sent;
    for (int i = 0; i < 10; ++i) {
        sent.push_back("job " + std::to_string(i));
        SendFrom(device, sent.back());
        ASSERT_TRUE(WaitFor([&] { return got.size() == sent.size(); })) << "datagram " << i;
    }
    for (int i = 10; i < 20; ++i) {
        sent.push_back("burst " + std::to_string(i));
        SendFrom(device, sent.back());
    }
    ASSERT_TRUE(WaitFor([&] { return got.size() == sent.size(); }));
    EXPECT_EQ(got, sent);
    CString data;
    CString from;
    EXPECT_EQ(socket.ReceiveTextFrom(data, from), -1) << "nothing left";
}

}  // namespace
