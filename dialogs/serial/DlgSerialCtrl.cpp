/*
 * Runs the inkjet coder's window: two link panels, of which one at a time serves the protocol
 * object, plus the commands and the coder's machine parameters. Notices from both panels arrive at
 * m_notify and go on to m_protocol, whose received text a timer moves into the view. The parameter
 * edits are built, loaded and saved by walking the same tables in the same order. The functions at
 * the end keep the single window and install the hook through which the print run sends its lines
 * on the window's thread.
 */
#include "dialogs/serial/DlgSerialCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/LangQ.h"
#include "controls/PortCombo.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "dialogs/serial/NetDlg.h"
#include "dialogs/serial/UartDlg.h"

namespace {

constexpr int kTextNoToolSettingWindow = 9403;
constexpr int kDisplayTimerMs = 50;
// The receive box keeps the last received bytes only (three characters a byte): a device that
// streams must not fill the memory, nor make each append slower than the one before.
constexpr int kReceiveViewChars = 3 * 16 * 1024;

QString Utf8(const CString& text) {
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

// The edits of the parameter table: control, label, field, and whether it is a length (shown in
// the display unit).
struct DoubleField {
    int id;
    int label;  // language text
    double MachineParameters::*field;
    bool length;
};
// The constructor, LoadParameters and OnSave walk this table in step with m_edits. The character
// count is an int and has no entry; it is slotted in after 1389, so 1383 to 1389 are edits 0 to 6,
// the count is 7, and 1391 and 1392 are 8 and 9. The printer height must stay first, because
// OnHeadHeight refreshes m_edits[0].
const DoubleField kDoubleFields[] = {
    {1383, 3020, &MachineParameters::m_dPrinterHeight, true},
    {1384, 3021, &MachineParameters::m_dPrinterSpeed, false},
    {1385, 3022, &MachineParameters::m_dAOffsetPrinter, false},
    {1386, 3023, &MachineParameters::m_dPrinter_OffsetX, true},
    {1387, 3024, &MachineParameters::m_dPrinter_OffsetY, true},
    {1388, 3025, &MachineParameters::m_dPrinter_PianxinX, true},
    {1389, 3026, &MachineParameters::m_dPrinter_PianxinY, true},
    {1391, 3028, &MachineParameters::m_dPrinterCharWidth, true},
    {1392, 3029, &MachineParameters::m_dPrinterInnderDis, true},
};
constexpr int kCharCountId = 1390;
constexpr int kTextCharCount = 3027;
constexpr int kTextTitle = 3011;
constexpr int kTextNetworkTab = 3012;
constexpr int kTextSerialTab = 3013;
constexpr int kTextParameters = 3019;

struct PortField {
    int id;
    int label;  // language text
    int MachineParameters::*field;
};
const PortField kPortFields[] = {
    {1593, 3030, &MachineParameters::m_iswitchPort},
    {1594, 3031, &MachineParameters::m_iPrinterHeadPort},
    {1595, 3032, &MachineParameters::m_iA3HomePort},
    {1596, 3033, &MachineParameters::m_iPinterHeadCheckPort},
    {1597, 3034, &MachineParameters::m_iPrinterIntrigerPort},
};

// Entry 0 means no port and entries 1 to 16 are the ports, so the combo index equals the port
// number and is stored directly.
void FillPortList(QComboBox* combo) {
    combo->addItem(NoPortText());
    for (int i = 1; i <= 16; ++i)
        combo->addItem(QString::number(i));
}

QString Number(double value) {
    // Ten significant digits hide the rounding noise of unit conversion: 0.30000000000000004 is
    // shown as 0.3.
    return QString::number(value, 'g', 10);
}

// The static inside the function exists from the first call on, so the setter works however early
// the program calls it.
ruviri::ToolSettingWindowRunner& ToolSettingRunner() {
    static ruviri::ToolSettingWindowRunner run;
    return run;
}

// Not owned by a static: the window must go before the application object, so it goes when
// the application quits (or when a test destroys it).
CDlgSerialCtrl*& CoderWindowSlot() {
    // Returned by reference to the pointer, so that creating and destroying the window change the
    // same slot.
    static CDlgSerialCtrl* window = nullptr;
    return window;
}

}  // namespace

CDlgSerialCtrl::CDlgSerialCtrl(QWidget* parent, CNewMotionCard* card)
    : QDialog(parent), m_pCard(card), m_protocol(this) {
    setObjectName(QString::number(IDD));
    setWindowTitle(LangQ(kTextTitle));
    setWindowIcon(QApplication::windowIcon());
    auto* layout = new QHBoxLayout(this);

    // Left: the links, the received bytes and the text to print.
    auto* left = new QVBoxLayout;
    m_pTab = new QTabWidget(this);
    m_pTab->setObjectName("1109");
    m_netPanel = new CNetDlg(m_pTab);
    m_uartPanel = new CUartDlg(m_pTab);
    // The coder speaks with one host: its server takes one connection at a time.
    m_netPanel->SetSinglePeer(true);
    m_pTab->addTab(m_netPanel, LangQ(kTextNetworkTab));
    m_pTab->addTab(m_uartPanel, LangQ(kTextSerialTab));
    left->addWidget(m_pTab);
    m_pReceived = new QTextEdit(this);
    m_pReceived->setObjectName("1070");
    m_pReceived->setReadOnly(true);
    // With undo on, the document would also keep the history of inserted and removed text, and
    // trimming the view would not bound the memory.
    m_pReceived->setUndoRedoEnabled(false);
    m_pReceived->setMinimumHeight(90);
    left->addWidget(m_pReceived);
    m_pSendText = new QPlainTextEdit(this);
    m_pSendText->setObjectName("1001");
    m_pSendText->setMaximumHeight(70);
    left->addWidget(m_pSendText);
    auto* commands = new QGridLayout;
    auto button = [this](int id, int text) {
        auto* b = new QPushButton(this);
        SetLangText(b, text);
        b->setObjectName(QString::number(id));
        // Keeps Enter in one of the parameter edits from pressing a command button such as Send.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* send = button(1003, 3014);
    QPushButton* start = button(1489, 3015);
    QPushButton* stop = button(1490, 3016);
    QPushButton* clear = button(1491, 3017);
    QPushButton* query = button(1492, 3018);
    commands->addWidget(send, 0, 0);
    commands->addWidget(start, 0, 1);
    commands->addWidget(stop, 0, 2);
    commands->addWidget(clear, 0, 3);
    commands->addWidget(query, 0, 4);
    left->addLayout(commands);
    layout->addLayout(left, 3);

    // Right: the coder's machine parameters.
    auto* parameters = new QGroupBox(this);
    SetLangText(parameters, kTextParameters);
    auto* grid = new QGridLayout(parameters);
    int row = 0;
    // Adds one captioned row and appends the edit to m_edits, so the order of calls decides the
    // index that loading and saving use.
    auto addEdit = [&](int id, int label, QValidator* validator) {
        auto* edit = new QLineEdit(parameters);
        edit->setObjectName(QString::number(id));
        edit->setValidator(validator);
        auto* caption = new QLabel(parameters);
        SetLangText(caption, label);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row++, 1);
        m_edits.push_back(edit);
    };
    for (const DoubleField& f : kDoubleFields) {
        addEdit(f.id, f.label, new QDoubleValidator(this));
        // Puts the character count between its neighbours by id. LoadParameters and OnSave make
        // the same test at the same place; moving one means moving all three.
        if (f.id == 1389)
            addEdit(kCharCountId, kTextCharCount, new QIntValidator(0, 100000, this));
    }
    for (const PortField& f : kPortFields) {
        auto* combo = new QComboBox(parameters);
        combo->setObjectName(QString::number(f.id));
        FillPortList(combo);
        auto* caption = new QLabel(parameters);
        SetLangText(caption, f.label);
        grid->addWidget(caption, row, 0);
        grid->addWidget(combo, row++, 1);
        m_ports.push_back(combo);
    }
    QPushButton* save = button(1493, 3035);
    QPushButton* exit = button(1494, 3036);
    QPushButton* homing = button(1495, 3037);
    m_pHeadHeight = button(1496, 3038);
    grid->addWidget(homing, row, 0);
    grid->addWidget(m_pHeadHeight, row++, 1);
    grid->addWidget(save, row, 0);
    grid->addWidget(exit, row++, 1);
    layout->addWidget(parameters, 2);

    connect(send, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(start, &QPushButton::clicked, this, [this] { SendStart(); });
    connect(stop, &QPushButton::clicked, this, [this] { SendStop(); });
    connect(clear, &QPushButton::clicked, this, [this] { SendClear(); });
    connect(query, &QPushButton::clicked, this, [this] { SendQuery(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    // Accepting hides the window without destroying it or storing anything. Unsaved entries stay
    // in the edits, since LoadParameters runs only from OnInitDialog.
    connect(exit, &QPushButton::clicked, this, [this] { accept(); });
    connect(homing, &QPushButton::clicked, this, [this] { OnHeadHoming(); });
    connect(m_pHeadHeight, &QPushButton::clicked, this, [this] { OnHeadHeight(); });
    connect(&m_notify, &LinkNoticeTarget::OnReceive, this,
            [this](quintptr code, qintptr tag) { m_protocol.OnReceiveNotice(code, tag); });
    // ConnectedText asks the protocol for its flag instead of using ready, so the protocol has to
    // update the flag before it emits this signal.
    connect(&m_protocol, &CCoderProtocol::CoderReadyChanged, this,
            [this](bool ready) { emit ConnectedStateChanged(ready, ConnectedText()); });

    m_pDisplayTimer = new QTimer(this);
    m_pDisplayTimer->setInterval(kDisplayTimerMs);
    connect(m_pDisplayTimer, &QTimer::timeout, this, [this] { FlushReceiveView(); });
    // The view is polled only while a link is up. When the link drops, one last flush shows what
    // arrived since the final tick.
    connect(&m_protocol, &CCoderProtocol::LinkUpChanged, this, [this](bool up) {
        if (up) {
            m_pDisplayTimer->start();
        } else {
            m_pDisplayTimer->stop();
            FlushReceiveView();
        }
    });
}

CDlgSerialCtrl::~CDlgSerialCtrl() = default;

void CDlgSerialCtrl::showEvent(QShowEvent* event) {
    // The window lives on from its first opening: it speaks the language chosen since.
    setWindowTitle(LangQ(kTextTitle));
    // The tab titles and the "no port" entries are set by hand next to the general relabelling.
    // The other port entries are plain numbers and need no translation.
    m_pTab->setTabText(0, LangQ(kTextNetworkTab));
    m_pTab->setTabText(1, LangQ(kTextSerialTab));
    RelabelLangTexts(*this);
    for (QComboBox* combo : m_ports)
        combo->setItemText(0, NoPortText());
    QDialog::showEvent(event);
}

// Call it once per window: a second call would connect the tab signal again. The notice target is
// set before the panels initialise, so it is in place for whatever they report from then on.
BOOL CDlgSerialCtrl::OnInitDialog() {
    LoadParameters();
    m_netPanel->SetNotifyWindow(&m_notify);
    m_uartPanel->SetNotifyWindow(&m_notify);
    m_netPanel->OnInitDialog();
    m_uartPanel->OnInitDialog();
    const bool serial = m_pCard != nullptr && m_pCard->m_Para.m_iCommuType != 0;
    m_pTab->setCurrentIndex(serial ? 1 : 0);
    // Set explicitly, because setCurrentIndex emits nothing when the tab is already current, and
    // the tab signal is connected only below. From then on OnTabChanged keeps the link in step
    // with the tab.
    SetCurrentLink(serial ? kSerialLink : kNetLink);
    connect(m_pTab, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    // The runner is looked at here to enable the button and not again, so it has to be registered
    // before the window is created.
    const bool runner = static_cast<bool>(ToolSettingRunner());
    m_pHeadHeight->setEnabled(runner && m_pCard != nullptr);
    m_pHeadHeight->setToolTip(runner ? QString() : Utf8(GetLangText(kTextNoToolSettingWindow)));
    return TRUE;
}

void CDlgSerialCtrl::SetCurrentLink(int kind) {
    // The casts give both branches the common base type, which the conditional operator needs. Any
    // kind other than kSerialLink selects the network panel.
    m_pLink = kind == kSerialLink ? static_cast<UcomBase*>(m_uartPanel) : static_cast<UcomBase*>(m_netPanel);
    m_protocol.SetLink(m_pLink);
}

void CDlgSerialCtrl::OnTabChanged(int index) {
    // Switching tabs changes the protocol's link at once, while the record's link type changes
    // only in OnSave.
    SetCurrentLink(index == 1 ? kSerialLink : kNetLink);
}

void CDlgSerialCtrl::OpenConfiguredLink() {
    // Follows the saved link type, not the tab now shown. Without a card the network panel is
    // used.
    const bool serial = m_pCard != nullptr && m_pCard->m_Para.m_iCommuType != 0;
    if (serial) {
        // The open state is tested first because the call is a toggle and is wanted only for a
        // link that is down.
        if (!m_uartPanel->IsOpen())
            m_uartPanel->ToggleOpen();
    } else if (m_netPanel->SelectedProtocol() == CNetDlg::kTcpServer) {
        // A server listens only once the operator opens the link in this window: nothing waits
        // for connections while the window is hidden.
        WriteLog("The coder's TCP server waits for the operator to open its link");
    } else if (!m_netPanel->IsOnline()) {
        m_netPanel->ToggleLink();
    }
}

QString CDlgSerialCtrl::ConnectedText() const {
    return LangQ(IsCoderReady() ? 3039 : 3040);
}

void CDlgSerialCtrl::LoadParameters() {
    if (m_pCard == nullptr)
        return;
    const MachineParameters& p = m_pCard->m_Para;
    std::size_t e = 0;
    for (const DoubleField& f : kDoubleFields) {
        // The record holds lengths in millimetres. They are converted for display here and
        // converted back in OnSave; the other values pass unchanged.
        const double value = p.*f.field;
        m_edits[e++]->setText(Number(f.length ? MmToUnit(value) : value));
        if (f.id == 1389)
            m_edits[e++]->setText(QString::number(p.m_PrinterCharCount));
    }
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        const int value = p.*kPortFields[i].field;
        // A stored number outside 0 to 16 is shown as "no port". For example 20 selects entry 0,
        // and the next OnSave writes 0 to the record.
        m_ports[i]->setCurrentIndex(value >= 0 && value <= 16 ? value : 0);
    }
    m_protocol.SetLineWidth(p.m_PrinterCharCount);
}

// Mirrors LoadParameters and changes only the record in memory. Without a card it does nothing.
void CDlgSerialCtrl::OnSave() {
    if (m_pCard == nullptr)
        return;
    MachineParameters& p = m_pCard->m_Para;
    std::size_t e = 0;
    for (const DoubleField& f : kDoubleFields) {
        const double value = m_edits[e++]->text().toDouble();
        p.*f.field = f.length ? UnitToMm(value) : value;
        if (f.id == 1389)
            p.m_PrinterCharCount = m_edits[e++]->text().toInt();
    }
    for (std::size_t i = 0; i < m_ports.size(); ++i)
        p.*kPortFields[i].field = m_ports[i]->currentIndex();
    // The tab index doubles as the link type: 0 is network and 1 is serial. The order of the
    // addTab calls must therefore stay.
    p.m_iCommuType = m_pTab->currentIndex();
    // Passes the new count on at once, so the protocol's line width matches the record without
    // reopening the window.
    m_protocol.SetLineWidth(p.m_PrinterCharCount);
}

void CDlgSerialCtrl::OnSend() {
    std::vector<CString> lines;
    // The edit separates lines with a bare line feed; "A\nB" goes to the splitter as "A\r\nB".
    const QByteArray text = m_pSendText->toPlainText().replace('\n', "\r\n").toUtf8();
    coder::SplitPrintText(CString(std::string(text.constData(), static_cast<std::size_t>(text.size()))),
                          lines);
    // The record's count is preferred, and the protocol's own width serves when there is no card.
    const int width = m_pCard != nullptr ? m_pCard->m_Para.m_PrinterCharCount : m_protocol.LineWidth();
    SendPrintLines(lines, width, true);
}

void CDlgSerialCtrl::FlushReceiveView() {
    if (m_protocol.ReceivedCount() == 0)
        return;
    QString text = Utf8(m_protocol.TakeReceivedText());
    QTextDocument* shown = m_pReceived->document();
    // Qt counts the final paragraph separator too, so an empty document reports 1 and kept becomes
    // 0.
    const int kept = shown->characterCount() - 1;
    if (text.size() >= kReceiveViewChars) {
        // Only the newest bytes are shown, whole: the text is cut at a byte's blank.
        text = text.right(kReceiveViewChars - kReceiveViewChars % 3);
        // The new text fills the view by itself, so the old content goes as a whole instead of
        // being trimmed from the front.
        m_pReceived->clear();
    } else if (kept + text.size() > kReceiveViewChars) {
        // Number of old characters to remove for the new text to fit. With 49149 kept and 30
        // arriving, 49179 exceeds the limit of 49152 and drop is 27.
        const int drop = kept + static_cast<int>(text.size()) - kReceiveViewChars;
        QTextCursor front(shown);
        // Rounds the cut up to whole bytes of three characters, so the view never starts inside
        // one: 27 stays 27, while 28 would become 30. The minimum keeps the position within the
        // document.
        front.setPosition(std::min(kept, drop + (3 - drop % 3) % 3), QTextCursor::KeepAnchor);
        front.removeSelectedText();
    }
    // Inserting at the end continues the current line, whereas QTextEdit's append would start a
    // new paragraph at each flush. Setting the cursor back scrolls the view to the newest bytes.
    QTextCursor cursor = m_pReceived->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    m_pReceived->setTextCursor(cursor);
}

void CDlgSerialCtrl::OnHeadHoming() {
    if (m_pCard != nullptr)
        m_pCard->HomePrinterAxis();
}

void CDlgSerialCtrl::OnHeadHeight() {
    const ruviri::ToolSettingWindowRunner& run = ToolSettingRunner();
    if (!run || m_pCard == nullptr)
        return;
    run(this, 2);
    // The height is read again from the record because the tool-setting window may have changed
    // it. Only this edit is refreshed, so unsaved entries in the others survive.
    m_edits[0]->setText(Number(MmToUnit(m_pCard->m_Para.m_dPrinterHeight)));
}

namespace ruviri {

void SetToolSettingWindowRunner(ToolSettingWindowRunner run) {
    ToolSettingRunner() = std::move(run);
}

const ToolSettingWindowRunner& GetToolSettingWindowRunner() {
    return ToolSettingRunner();
}

CDlgSerialCtrl* CoderWindow() {
    return CoderWindowSlot();
}

// May be called more than once. The quit connection outlives a window destroyed earlier, and
// clearing the slot makes the later delete act on null, which does nothing. The empty hook
// detaches the print run.
void DestroyCoderWindow() {
    CDlgSerialCtrl*& slot = CoderWindowSlot();
    delete slot;
    slot = nullptr;
    SetCoderPrintHook({});
}

// A second call returns the existing window and ignores its card argument, so the window stays
// bound to the first card.
CDlgSerialCtrl* CreateCoderWindow(CNewMotionCard* card) {
    CDlgSerialCtrl*& slot = CoderWindowSlot();
    if (slot != nullptr)
        return slot;
    slot = new CDlgSerialCtrl(nullptr, card);
    slot->OnInitDialog();
    slot->hide();
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { DestroyCoderWindow(); });
    // The print run asks from the cutting thread; the window answers on its own thread.
    SetCoderPrintHook([](const std::vector<CString>& lines, int width) {
        // The window is looked up at each call rather than captured, so a destroyed window gives
        // false instead of a dangling pointer.
        CDlgSerialCtrl* window = CoderWindow();
        if (window == nullptr)
            return false;
        bool sent = false;
        auto print = [&] {
            // The checks run on the window's thread together with the sending. A disabled window
            // or a coder that is not ready gives false and sends nothing.
            sent =
                window->isEnabled() && window->IsCoderReady() && window->SendPrintLines(lines, width, true);
        };
        // A blocking queued call to the caller's own thread would deadlock, so that case calls
        // directly. From another thread the call waits until print has run, which is why capturing
        // sent by reference works. The window's thread must not be waiting for the print run
        // meanwhile.
        if (QThread::currentThread() == window->thread())
            print();
        else
            QMetaObject::invokeMethod(window, print, Qt::BlockingQueuedConnection);
        return sent;
    });
    return slot;
}

}  // namespace ruviri
