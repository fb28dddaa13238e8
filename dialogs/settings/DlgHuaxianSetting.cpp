#include "dialogs/settings/DlgHuaxianSetting.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/PortCombo.h"
#include "dialogs/settings/PlotLink.h"
#include "dialogs/settings/PlotLinkProtocol.h"
#include "machine/card/CopyDataTarget.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "vision/halcon/FolderFiles.h"

namespace {

constexpr int kTimerMs = 100;
constexpr int kStatusSampleMs = 20;
constexpr int kHideAfterAttachMs = 100;
constexpr int kWindowPollMs = 50;
constexpr int kPortCount = 16;
// The edges of the plot window against the main view's rectangle.
constexpr int kLeftEdgeShift = 40;
constexpr int kTopBottomShift = 44;

CDlgHuaxianSetting*& RegisteredDialog() {
    static CDlgHuaxianSetting* dialog = nullptr;
    return dialog;
}

void LogLine(const QString& text) {
    WriteLog((" " + text).toUtf8().constData());
}

// Window lookups of other processes exist on the X11 platform only.
bool CanFindOtherWindows() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace

CDlgHuaxianSetting::CDlgHuaxianSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("划线配置"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    fields->addWidget(AddLabel(2144, QStringLiteral("y方向min")), 0, 0);
    fields->addWidget(AddEdit(kEditYMin), 0, 1);
    fields->addWidget(AddLabel(2149, QStringLiteral("y方向max")), 1, 0);
    fields->addWidget(AddEdit(kEditYMax), 1, 1);
    fields->addWidget(AddLabel(2146, QStringLiteral("x方向偏移")), 2, 0);
    fields->addWidget(AddEdit(kEditOffsetX), 2, 1);
    fields->addWidget(AddLabel(2145, QStringLiteral("y方向偏移")), 3, 0);
    fields->addWidget(AddEdit(kEditOffsetY), 3, 1);
    fields->addWidget(AddLabel(2148, QStringLiteral("切换端口")), 4, 0);
    QComboBox* output = AddCombo(kComboOutput);
    output->addItem(NoPortText());
    for (int port = 1; port <= kPortCount; ++port)
        output->addItem(QString::number(port));
    fields->addWidget(output, 4, 1);
    SetFieldLabel(kEditYMin, 2144);
    SetFieldLabel(kEditYMax, 2149);
    SetFieldLabel(kEditOffsetX, 2146);
    SetFieldLabel(kEditOffsetY, 2145);
    SetFieldRange(kEditYMin, "m_dHuaxianSize_ymin");
    SetFieldRange(kEditYMax, "m_dHuaxianSize_ymax");
    SetFieldRange(kEditOffsetX, "m_dHuaxianOffset_x");
    SetFieldRange(kEditOffsetY, "m_dHuaxianOffset_y");
    layout->addLayout(fields);
    layout->addWidget(AddLabel(kStatusLabel, QStringLiteral("画线机状态：脱机")));

    const struct {
        int id;
        const char* text;
        int row, column;
    } buttons[] = {
        {kOpenButton, "开启画线模块", 0, 0},
        {kCloseButton, "关闭", 0, 1},
        {kSendTaskButton, "发送画线任务", 1, 0},
        {kStartButton, "开始/继续", 2, 0},
        {kPauseButton, "暂停", 2, 1},
        {kCancelButton, "取消", 3, 0},
        {kResetButton, "复位", 3, 1},
        {kStoreButton, "保存参数", 4, 0},
    };
    auto* grid = new QGridLayout;
    for (const auto& b : buttons) {
        QPushButton* button = AddButton(b.id, QString::fromUtf8(b.text));
        // Enter is swallowed, so no button may take it as its default.
        button->setAutoDefault(false);
        button->setDefault(false);
        grid->addWidget(button, b.row, b.column, 1, b.id == kSendTaskButton || b.id == kStoreButton ? 2 : 1);
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            switch (id) {
                case kOpenButton:
                    OnOpen();
                    break;
                case kCloseButton:
                    OnClose();
                    break;
                case kSendTaskButton:
                    OnSendTask();
                    break;
                case kStoreButton:
                    OnStore();
                    break;
                default:
                    OnCommandButton(id);
                    break;
            }
        });
    }
    layout->addLayout(grid);
    layout->addStretch();

    m_pChannel = new CPlotLinkChannel(this);
    m_pChannel->SetStatusHandler([this](const QByteArray& block) {
        if (m_host.copyData)
            m_host.copyData(block);
    });
}

CDlgHuaxianSetting::~CDlgHuaxianSetting() {
    if (RegisteredDialog() == this)
        RegisteredDialog() = nullptr;
    if (m_pStatusTimer != nullptr)
        m_pStatusTimer->stop();
    if (m_pAttachTimer != nullptr)
        m_pAttachTimer->stop();
    StopStatusThread();
    m_pChannel->Disconnect();
    ForgetPlotWindow();
}

BOOL CDlgHuaxianSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    if (m_commandRecord.isEmpty())
        m_commandRecord = plotlink::CommandRecord(0);
    if (m_pCard != nullptr) {
        const MachineParameters& p = m_pCard->m_Para;
        m_dYMin = p.m_dHuaxianSize_ymin;
        m_dYMax = p.m_dHuaxianSize_ymax;
        m_dOffsetX = p.m_dHuaxianOffset_x;
        m_dOffsetY = p.m_dHuaxianOffset_y;
        m_iOutput = p.m_combo_swithchCutter4Master;
    }
    UpdateData(FALSE);
    SetLanguageTexts();
    const QString folder = QString::fromUtf8(GetProgramFolder().GetString());
    m_strPlotFolder = folder + QStringLiteral("/Plot/plt");
    m_strPlotProgram = folder + QStringLiteral("/Plot/Zerna.exe");
    if (m_pStatusTimer == nullptr) {
        m_pStatusTimer = new QTimer(this);
        connect(m_pStatusTimer, &QTimer::timeout, this, [this] { OnStatusTimer(); });
        m_pAttachTimer = new QTimer(this);
        connect(m_pAttachTimer, &QTimer::timeout, this, [this] { OnAttachTimer(); });
    }
    m_pStatusTimer->start(kTimerMs);
    m_pAttachTimer->start(kTimerMs);
    StartStatusThread();
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDlgHuaxianSetting::SetLanguageTexts() {
    setWindowTitle(QString::fromUtf8(GetLangText(1521).GetString()));
    const int texts[][2] = {
        {2144, 1541},         {2149, 1542},         {2146, 1523},          {2145, 1525},
        {2148, 1524},         {kOpenButton, 1526},  {kCloseButton, 1527},  {kSendTaskButton, 1528},
        {kStartButton, 1530}, {kPauseButton, 1531}, {kCancelButton, 1532}, {kResetButton, 1533},
        {kStoreButton, 1534},
    };
    for (const auto& [id, text] : texts)
        SetLangText(id, text);
    SetLangText(kStatusLabel, StatusText(m_bConnected, m_bWorking));
}

void CDlgHuaxianSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kEditYMin, m_dYMin);
    DDX_Text(dx, kEditOffsetX, m_dOffsetX);
    DDX_Text(dx, kEditOffsetY, m_dOffsetY);
    DDX_Text(dx, kEditYMax, m_dYMax);
    auto* output = qobject_cast<QComboBox*>(GetDlgItem(kComboOutput));
    if (dx.m_bSaveAndValidate)
        m_iOutput = output->currentIndex() < 0 ? 0 : output->currentIndex();
    else
        output->setCurrentIndex(m_iOutput >= 0 && m_iOutput <= kPortCount ? m_iOutput : -1);
}

void CDlgHuaxianSetting::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Shift) {
        hide();
        event->accept();
        return;
    }
    CSettingsDialog::keyPressEvent(event);
}

int CDlgHuaxianSetting::CommandCode(int buttonId) {
    switch (buttonId) {
        case kStartButton:
            return plotlink::kCommandStart;
        case kPauseButton:
            return plotlink::kCommandPause;
        case kCancelButton:
            return plotlink::kCommandCancel;
        case kResetButton:
            return plotlink::kCommandReset;
        default:
            return 0;
    }
}

int CDlgHuaxianSetting::StatusText(bool connected, bool working) {
    if (!connected)
        return kTextOffline;
    return working ? kTextWorking : kTextIdle;
}

bool CDlgHuaxianSetting::FlagsOfLinkState(int state, bool& connected, bool& ready, bool& working) {
    switch (state) {
        case 0:
            connected = true, ready = true, working = false;
            return true;
        case 1:
            connected = true, ready = false, working = true;
            return true;
        case -1:
            connected = false, ready = true, working = false;
            return true;
        default:
            return false;
    }
}

void CDlgHuaxianSetting::StartStatusThread() {
    if (m_statusThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_bStop = false;
    }
    m_statusThread = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_stopMutex);
        while (!m_bStop) {
            bool connected = m_bConnected, ready = m_bReady, working = m_bWorking;
            if (FlagsOfLinkState(g_nCopyDataState.load(), connected, ready, working)) {
                m_bConnected = connected;
                m_bReady = ready;
                m_bWorking = working;
            }
            m_stopSignal.wait_for(lock, std::chrono::milliseconds(kStatusSampleMs),
                                  [this] { return m_bStop; });
        }
    });
}

void CDlgHuaxianSetting::StopStatusThread() {
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_bStop = true;
    }
    m_stopSignal.notify_all();
    if (m_statusThread.joinable())
        m_statusThread.join();
}

void CDlgHuaxianSetting::OnStatusTimer() {
    SetLangText(kStatusLabel, StatusText(m_bConnected, m_bWorking));
}

bool CDlgHuaxianSetting::IsAttachTimerActive() const {
    return m_pAttachTimer != nullptr && m_pAttachTimer->isActive();
}

void CDlgHuaxianSetting::OnAttachTimer() {
    // The first attach waits until the program itself is found among the running processes.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (IsProcessRunning(CString(self.toUtf8().constData())) == 0)
        return;
    m_pAttachTimer->stop();
    m_bShowOnAttach = false;
    const QPointer<CDlgHuaxianSetting> alive(this);
    AttachPlotProgram();
    // The window is hidden once more a moment later (the window manager may map it after the
    // embed), unless it was shown meanwhile.
    if (alive != nullptr && HasPlotWindow()) {
        m_bHidePending = true;
        QTimer::singleShot(kHideAfterAttachMs, this, [this] {
            if (m_bHidePending && HasPlotWindow())
                ShowPlotWindow(false);
            m_bHidePending = false;
        });
    }
}

quint32 CDlgHuaxianSetting::WaitForWindow(int processId, int waitMs) const {
    if (waitMs <= 0) {
        const HWND window = FindWindowOfProcess(processId);
        return static_cast<quint32>(reinterpret_cast<std::uintptr_t>(window));
    }
    // The program takes a while to show its window: the lookups run beside the window, which
    // answers meanwhile and offers a cancel.
    std::atomic<quint32> found{0};
    plotlink::WaitBesideTheWindow(
        [&found, processId, waitMs](const std::atomic<bool>& cancelled) {
            QElapsedTimer clock;
            clock.start();
            for (;;) {
                if (const HWND window = FindWindowOfProcess(processId)) {
                    found = static_cast<quint32>(reinterpret_cast<std::uintptr_t>(window));
                    return true;
                }
                if (cancelled || !plotlink::ProcessExists(processId) || clock.elapsed() >= waitMs)
                    return false;
                QThread::msleep(kWindowPollMs);
            }
        },
        QString::fromUtf8(GetLangText(plotlink::kTextWaitingForProgram).GetString()), WaitParent(), this);
    return found;
}

QWidget* CDlgHuaxianSetting::WaitParent() const {
    QWidget* mainWindow = m_host.mainWindow ? m_host.mainWindow() : nullptr;
    return mainWindow != nullptr ? mainWindow : window();
}

bool CDlgHuaxianSetting::EndPlotProcessBesideTheWindow(int processId) {
    const QString program = m_strPlotProgram;
    return plotlink::WaitBesideTheWindow(
        [processId, program](const std::atomic<bool>&) {
            return plotlink::EndPlotProcess(processId, program);
        },
        QString::fromUtf8(GetLangText(plotlink::kTextWaitingForProgram).GetString()), WaitParent(), this);
}

bool CDlgHuaxianSetting::AttachPlotProgram() {
    // One attach at a time: the window answers while an attach waits, and a second press of Open
    // meanwhile leaves the first to end.
    if (m_bAttaching)
        return false;
    m_bAttaching = true;
    const QPointer<CDlgHuaxianSetting> alive(this);
    const bool attached = AttachPlotProgramOnce(alive);
    if (alive != nullptr)
        m_bAttaching = false;
    return attached;
}

bool CDlgHuaxianSetting::AttachPlotProgramOnce(const QPointer<CDlgHuaxianSetting>& alive) {
    if (!CanFindOtherWindows())
        return AttachWithoutWindow();
    const QString fileName = QFileInfo(m_strPlotProgram).fileName();
    int processId = IsProcessRunning(CString(fileName.toUtf8().constData()));
    quint32 window = 0;
    if (processId != 0) {
        window = WaitForWindow(processId, 0);
        if (window == 0) {
            // A copy without a window cannot be embedded: it makes way for a new one, when it is
            // this user's copy of the program file.
            EndPlotProcessBesideTheWindow(processId);
            if (alive == nullptr)
                return false;
        }
    }
    if (window == 0 && QFileInfo(m_strPlotProgram).isFile()) {
        qint64 started = 0;
        if (!QProcess::startDetached(m_strPlotProgram, {}, QString(), &started) || started <= 0) {
            LogLine(QStringLiteral("The plot program %1 could not be started").arg(m_strPlotProgram));
            return false;
        }
        processId = static_cast<int>(started);
        window = WaitForWindow(processId, kWindowWaitMs);
        // The dialog may have gone while the window answered.
        if (alive == nullptr)
            return false;
        if (window == 0) {
            LogLine(QStringLiteral("The plot program (process %1) showed no window, or the wait for it was "
                                   "cancelled")
                        .arg(processId));
            return false;
        }
    }
    if (window == 0)
        return false;
    Embed(window, processId);
    const bool connected = m_pChannel->Connect(processId, 3000, WaitParent());
    if (alive == nullptr)
        return false;
    if (!connected)
        LogLine(QStringLiteral("The plot program (process %1) takes no commands").arg(processId));
    m_pChannel->Send(plotlink::kMessageAttach);
    return true;
}

bool CDlgHuaxianSetting::AttachWithoutWindow() {
    if (!m_bToldNoEmbedding) {
        m_bToldNoEmbedding = true;
        LogLine(
            QStringLiteral("The plot program runs in a window of its own: windows of other programs can be "
                           "embedded only on an X11 display (platform \"%1\")")
                .arg(QGuiApplication::platformName()));
    }
    int processId = 0;
    if (m_pChannel->IsConnected() && plotlink::ProcessExists(static_cast<int>(m_pChannel->ProcessId()))) {
        processId = static_cast<int>(m_pChannel->ProcessId());
    } else {
        // Whether a copy has a window cannot be told here, so this user's copy is kept and used.
        const QString fileName = QFileInfo(m_strPlotProgram).fileName();
        processId = IsProcessRunning(CString(fileName.toUtf8().constData()));
        if (processId != 0 && !plotlink::IsOwnPlotProcess(processId, m_strPlotProgram))
            processId = 0;
        if (processId == 0) {
            qint64 started = 0;
            if (!QFileInfo(m_strPlotProgram).isFile())
                return false;
            if (!QProcess::startDetached(m_strPlotProgram, {}, QString(), &started) || started <= 0) {
                LogLine(QStringLiteral("The plot program %1 could not be started").arg(m_strPlotProgram));
                return false;
            }
            processId = static_cast<int>(started);
        }
        const QPointer<CDlgHuaxianSetting> alive(this);
        const bool connected = m_pChannel->Connect(processId, 3000, WaitParent());
        if (alive == nullptr)
            return false;
        if (!connected) {
            LogLine(QStringLiteral("The plot program (process %1) takes no commands").arg(processId));
            return false;
        }
    }
    m_pChannel->Send(plotlink::kMessageAttach);
    return true;
}

bool CDlgHuaxianSetting::IsLinked() const {
    return HasPlotWindow() || (!CanFindOtherWindows() && m_pChannel->IsConnected());
}

void CDlgHuaxianSetting::Embed(quint32 window, int processId) {
    if (window == m_hPlotWindow && m_pForeignWindow != nullptr) {
        PlacePlotWindow();
        ShowPlotWindow(m_bShowOnAttach);
        return;
    }
    ForgetPlotWindow();
    m_hPlotWindow = window;
    QWidget* mainWindow = m_host.mainWindow ? m_host.mainWindow() : nullptr;
    m_pForeignWindow = QWindow::fromWinId(static_cast<WId>(window));
    if (m_pForeignWindow == nullptr) {
        LogLine(
            QStringLiteral("The window of the plot program (process %1) cannot be embedded").arg(processId));
        return;
    }
    if (mainWindow == nullptr) {
        // No main window to hold it: the window stays a top-level one, shown and hidden as it is.
        ShowPlotWindow(m_bShowOnAttach);
        return;
    }
    // Made a child of the main window; under X11 the reparenting also takes its caption and
    // sizing border away, which the window manager drew.
    m_pContainer = QWidget::createWindowContainer(m_pForeignWindow, mainWindow);
    m_pContainer->setObjectName(QStringLiteral("PlotWindow"));
    PlacePlotWindow();
    ShowPlotWindow(m_bShowOnAttach);
}

void CDlgHuaxianSetting::PlacePlotWindow() {
    if (m_pContainer == nullptr)
        return;
    QWidget* mainWindow = m_pContainer->parentWidget();
    QWidget* view = m_host.view ? m_host.view() : nullptr;
    QRect area = mainWindow->rect();
    if (view != nullptr && view->window() == mainWindow->window())
        area = QRect(view->mapTo(mainWindow, QPoint(0, 0)), view->size());
    area.setLeft(area.left() - kLeftEdgeShift);
    area.setTop(area.top() - kTopBottomShift);
    area.setBottom(area.bottom() - kTopBottomShift);
    m_pContainer->setGeometry(area);
    m_pContainer->raise();
}

void CDlgHuaxianSetting::ShowPlotWindow(bool show) {
    if (show)
        m_bHidePending = false;
    if (m_pContainer != nullptr) {
        m_pContainer->setVisible(show);
        if (show)
            m_pContainer->raise();
    } else if (m_pForeignWindow != nullptr) {
        m_pForeignWindow->setVisible(show);
    }
}

void CDlgHuaxianSetting::ForgetPlotWindow() {
    // The plot program keeps its window: it goes back to the desktop, hidden, instead of going
    // down with the main window.
    if (m_pForeignWindow != nullptr) {
        m_pForeignWindow->setVisible(false);
        m_pForeignWindow->setParent(nullptr);
    }
    delete m_pContainer.data();
    delete m_pForeignWindow.data();
    m_hPlotWindow = 0;
}

void CDlgHuaxianSetting::OnOpen() {
    const QString fileName = QFileInfo(m_strPlotProgram).fileName();
    const bool hasFile = QFileInfo(m_strPlotProgram).isFile();
    const int processId = IsProcessRunning(CString(fileName.toUtf8().constData()));
    // The window of a program that has ended went with it.
    if (processId == 0 && HasPlotWindow())
        ForgetPlotWindow();
    if (processId != 0 && !IsLinked()) {
        // Where windows can be found, a copy whose window is not known makes way for a new one.
        const QPointer<CDlgHuaxianSetting> alive(this);
        if (CanFindOtherWindows())
            EndPlotProcessBesideTheWindow(processId);
        if (alive != nullptr && hasFile) {
            m_bShowOnAttach = true;
            AttachPlotProgram();
        }
        if (alive != nullptr && HasPlotWindow())
            ShowPlotWindow(true);
        return;
    }
    if (processId == 0) {
        UpdateData(TRUE);
        if (hasFile) {
            m_bShowOnAttach = true;
            const QPointer<CDlgHuaxianSetting> alive(this);
            AttachPlotProgram();
            if (alive == nullptr)
                return;
        }
        if (!IsLinked())
            return;
    }
    PlacePlotWindow();
    ShowPlotWindow(true);
}

void CDlgHuaxianSetting::OnClose() {
    ShowPlotWindow(false);
}

void CDlgHuaxianSetting::OnCommandButton(int id) {
    const int code = CommandCode(id);
    if (code == 0 || !IsLinked())
        return;
    m_commandRecord = plotlink::CommandRecord(code);
    if (!m_pChannel->Send(plotlink::kMessageCopyData, m_commandRecord))
        LogLine(QStringLiteral("The command %1 did not reach the plot program").arg(code));
}

void CDlgHuaxianSetting::OnSendTask() {
    if (!IsLinked() || m_pCard == nullptr)
        return;
    // A worker of the card, which joins it when it goes.
    CNewMotionCard* card = m_pCard;
    card->StartWorker([card] { card->PlotWorker(); });
}

void CDlgHuaxianSetting::OnStore() {
    if (!UpdateData(TRUE) || m_pCard == nullptr)
        return;
    MachineParameters& p = m_pCard->m_Para;
    p.m_dHuaxianSize_ymin = m_dYMin;
    p.m_dHuaxianSize_ymax = m_dYMax;
    p.m_dHuaxianOffset_x = m_dOffsetX;
    p.m_dHuaxianOffset_y = m_dOffsetY;
    p.m_combo_swithchCutter4Master = m_iOutput;
}

namespace ruviri {

void SetPlotLinkDialog(CDlgHuaxianSetting* dialog) {
    RegisteredDialog() = dialog;
}

CDlgHuaxianSetting* GetPlotLinkDialog() {
    return RegisteredDialog();
}

}  // namespace ruviri
