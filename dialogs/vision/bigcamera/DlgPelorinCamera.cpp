#include "dialogs/vision/bigcamera/DlgPelorinCamera.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/PortCombo.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/MachineParameters.h"
#include "platform/mfc/MessageBox.h"
#include "view/MotionCardLink.h"
#include "dialogs/vision/bigcamera/VisionModuleProcess.h"
#include "vision/halcon/FolderFiles.h"

namespace {

constexpr int kSaveFailedText = 2476;

QString Text(int line, const char* fallback) {
    const CString text = GetLangText(line);
    return text.IsEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(text.GetString());
}

QString Q(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

CString C(const QString& text) {
    return CString(text.toUtf8().constData());
}

void FillPorts(QComboBox* combo) {
    combo->addItem(NoPortText());
    for (int port = 1; port <= 16; ++port)
        combo->addItem(QString::number(port));
}

void Select(QComboBox* combo, int index) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

bool FileExistsAt(const CString& path) {
    return !path.IsEmpty() && QFileInfo(Q(path)).isFile();
}

}  // namespace

CDlgPelorinCamera::CDlgPelorinCamera(CRuviRIDoc* doc, QWidget* host, QWidget* parent)
    : QDialog(parent), m_pDoc(doc), m_pHost(host) {
    setWindowTitle("Dialog");
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto label = [&](int id, const char* text, int r, int c) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::number(id));
        grid->addWidget(l, r, c);
        return l;
    };
    auto button = [&](int id, const char* text, int r, int c, void (CDlgPelorinCamera::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        grid->addWidget(b, r, c);
        return b;
    };
    auto edit = [&](int id, int r, int c, int span = 1) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        grid->addWidget(e, r, c, 1, span);
        return e;
    };
    auto combo = [&](int id, int r, int c) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::number(id));
        grid->addWidget(box, r, c);
        return box;
    };

    label(1747, "视觉模块", row, 0);
    m_pExePath = edit(IDC_EXE_PATH, row, 1, 2);
    button(IDC_BROWSE_EXE, "...", row, 3, &CDlgPelorinCamera::OnBnClickedBrowseExe);
    m_pOpenVision = button(IDC_OPEN_VISION, "Open", row, 4, &CDlgPelorinCamera::OnBnClickedOpenVisionModule);
    button(IDC_CLOSE_VISION, "Close", row, 5, &CDlgPelorinCamera::OnBnClickedCloseVisionModule);
    ++row;
    label(1748, "切割文件", row, 0);
    m_pCutPath = edit(IDC_CUT_PATH, row, 1, 2);
    button(IDC_BROWSE_CUT, "...", row, 3, &CDlgPelorinCamera::OnBnClickedBrowseCutFolder);
    button(IDC_OPEN_CUT, "Open", row, 4, &CDlgPelorinCamera::OnBnClickedOpenCutFile);
    ++row;
    label(1862, "停靠位置", row, 0);
    m_combo_stop_pos = combo(IDC_STOP_POS, row, 1);
    label(1863, "吸风延时(ms)", row, 2);
    m_pFanDelay = edit(IDC_FAN_DELAY, row, 3);
    ++row;
    m_pFeedMaterial = new QCheckBox(QString::fromUtf8("送料长度"), this);
    m_pFeedMaterial->setObjectName(QString::number(IDC_FEED_MATERIAL));
    grid->addWidget(m_pFeedMaterial, row, 0);
    connect(m_pFeedMaterial, &QCheckBox::clicked, this, [this] { OnBnClickedFeedMaterial(); });
    m_combo_feed_Type = combo(IDC_FEED_TYPE, row, 1);
    m_pFeedLen = edit(IDC_FEED_LEN, row, 2);
    m_pFeedLenUnit = label(IDC_FEED_LEN_UNIT, "mm", row, 3);
    m_pFeedComp = edit(IDC_FEED_COMP, row, 4);
    m_pFeedCompUnit = label(IDC_FEED_COMP_UNIT, "mm", row, 5);
    ++row;
    label(1864, "配置机头号", row, 0);
    m_combo_cutter = combo(IDC_HEAD, row, 1);
    ++row;
    label(1879, "开始端口", row, 0);
    m_combo_startIO = combo(IDC_START_IO, row, 1);
    label(1880, "关闭端口", row, 2);
    m_combo_stopIO = combo(IDC_STOP_IO, row, 3);
    label(1881, "复位端口", row, 4);
    m_combo_resetIO = combo(IDC_RESET_IO, row, 5);
    ++row;
    button(IDC_SAVE, "保存参数", row, 4, &CDlgPelorinCamera::OnBnClickedSaveParameters);
    auto* ok = button(IDC_OK, "确定", row, 5, &CDlgPelorinCamera::accept);
    ok->setDefault(true);
    connect(m_combo_feed_Type, &QComboBox::activated, this, [this] { OnCbnSelchangeFeedType(); });
    connect(m_combo_cutter, &QComboBox::activated, this, [this] { OnCbnSelchangeHead(); });

    m_pfnChooseExe = [](QWidget* owner) {
        QFileDialog chooser(owner, Text(2862, "选择执行文件路径"));
        chooser.setFileMode(QFileDialog::ExistingFile);
        // The filter keeps its text; programs here have no ".exe", so executable files are offered too.
        chooser.setNameFilters({Text(2864, "exe文件") + "(*.exe)", "*"});
        chooser.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
        chooser.setDefaultSuffix("exe");
        return chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()
                   ? chooser.selectedFiles().front()
                   : QString();
    };
    m_pfnChooseFolder = [](QWidget* owner) {
        return QFileDialog::getExistingDirectory(owner, Text(2863, "选择文件夹的路径："));
    };
    m_pfnLoadTask = [this](const CString& path, int head, double&) {
        // The document's task import reads no feed length from the file: the length stays as it was.
        if (!m_pDoc)
            return false;
        int guard = 0;
        return m_pDoc->ImportTaskFile(path, head, guard);
    };

    // Initialisation.
    m_combo_cutter->addItems({"#1", "#2"});
    if (ruviri::ViewMachineParameters().m_iMachineType == 2)
        m_combo_cutter->addItem("#3");
    m_combo_feed_Type->addItems({Text(1357, "不送料"), Text(1356, "按长度送料"), Text(1365, "按页送料")});
    m_combo_stop_pos->addItems({Text(503, "左上"), Text(505, "右上")});
    for (QComboBox* ports : {m_combo_startIO, m_combo_stopIO, m_combo_resetIO})
        FillPorts(ports);
    LoadParameters();
    ApplyFeedVisibility(true);
    UpdateData(false);
    // The window shows the operator's language from the start, not only after a language switch.
    SetLanguageTexts();
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(100);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_pTimer->start();
}

CDlgPelorinCamera::~CDlgPelorinCamera() = default;

void CDlgPelorinCamera::SetLanguageTexts() {
    setWindowTitle(Text(1347, "Dialog"));
    const std::pair<int, int> texts[] = {{1747, 1348}, {1748, 1349}, {1862, 1359}, {1863, 1360},
                                         {1864, 1361}, {1879, 2859}, {1880, 2860}, {1881, 2861}};
    for (const auto& [id, line] : texts)
        if (auto* l = findChild<QLabel*>(QString::number(id)))
            l->setText(Text(line, ""));
    const std::pair<int, int> buttons[] = {
        {IDC_OPEN_VISION, 363}, {IDC_CLOSE_VISION, 364}, {IDC_OPEN_CUT, 363}, {IDC_SAVE, 127}, {IDC_OK, 460}};
    for (const auto& [id, line] : buttons)
        if (auto* b = findChild<QPushButton*>(QString::number(id)))
            b->setText(Text(line, ""));
    m_pFeedMaterial->setText(Text(1358, "送料长度"));
}

void CDlgPelorinCamera::LoadParameters() {
    LoadBigCameraPara(m_bigCameraPara, BigCameraParaPath());
    if (!m_bigCameraPara.HasWriteMarker())
        m_bigCameraPara.ClearExePath();
    const BigCameraPara& p = m_bigCameraPara;
    m_strExePath = p.m_strExePath;
    m_strCutFilePath = p.m_strCutFilePath;
    m_deley_fan_capture = p.m_deley_fan_capture;
    m_dFeed_len = p.m_dFeed_len;
    m_dFeedCompensation = p.m_dFeedCompensation;
    m_bFeedMaterial = p.m_bFeedMaterial != 0;
    Select(m_combo_stop_pos, p.m_combo_stop_pos);
    Select(m_combo_feed_Type, p.m_combo_feed_Type);
    Select(m_combo_cutter, p.m_combo_cutter);
    Select(m_combo_startIO, p.m_combo_startIO);
    Select(m_combo_stopIO, p.m_combo_stopIO);
    Select(m_combo_resetIO, p.m_combo_resetIO);
}

bool CDlgPelorinCamera::SaveParameters() {
    BigCameraPara& p = m_bigCameraPara;
    p.m_strExePath = m_strExePath;
    p.m_strCutFilePath = m_strCutFilePath;
    p.m_deley_fan_capture = m_deley_fan_capture;
    p.m_dFeed_len = m_dFeed_len;
    p.m_dFeedCompensation = m_dFeedCompensation;
    p.m_bFeedMaterial = m_bFeedMaterial ? 1 : 0;
    p.m_combo_stop_pos = m_combo_stop_pos->currentIndex();
    p.m_combo_feed_Type = m_combo_feed_Type->currentIndex();
    p.m_combo_cutter = m_combo_cutter->currentIndex();
    p.m_combo_startIO = m_combo_startIO->currentIndex();
    p.m_combo_stopIO = m_combo_stopIO->currentIndex();
    p.m_combo_resetIO = m_combo_resetIO->currentIndex();
    const CString path = BigCameraParaPath();
    if (SaveBigCameraPara(p, path))
        return true;
    const CString message = ruviri::FormatLangText(kSaveFailedText, path);
    WriteLog(message.GetString());
    AfxMessageBox(message.GetString(), MB_OK);
    return false;
}

void CDlgPelorinCamera::UpdateData(bool save) {
    if (save) {
        m_strExePath = C(m_pExePath->text());
        m_strCutFilePath = C(m_pCutPath->text());
        m_deley_fan_capture = m_pFanDelay->text().trimmed().toInt();
        m_dFeed_len = m_pFeedLen->text().trimmed().toDouble();
        m_dFeedCompensation = m_pFeedComp->text().trimmed().toDouble();
        m_bFeedMaterial = m_pFeedMaterial->isChecked();
        return;
    }
    m_pExePath->setText(Q(m_strExePath));
    m_pCutPath->setText(Q(m_strCutFilePath));
    m_pFanDelay->setText(QString::number(m_deley_fan_capture));
    m_pFeedLen->setText(QString::number(m_dFeed_len, 'g', 10));
    m_pFeedComp->setText(QString::number(m_dFeedCompensation, 'g', 10));
    m_pFeedMaterial->setChecked(m_bFeedMaterial);
}

void CDlgPelorinCamera::ApplyFeedVisibility(bool withCombo) {
    const bool on = !withCombo || m_bFeedMaterial;
    const int type = m_combo_feed_Type->currentIndex();
    if (withCombo)
        m_combo_feed_Type->setVisible(on);
    m_pFeedLen->setVisible(on && type == 1);
    m_pFeedLenUnit->setVisible(on && type == 1);
    m_pFeedComp->setVisible(on && type == 2);
    m_pFeedCompUnit->setVisible(on && type == 2);
}

void CDlgPelorinCamera::OnTimer() {
    const CString own(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8().constData());
    if (IsProcessRunning(own) != 0) {
        m_pTimer->stop();
        EmbedVisionModule();
    }
}

int CDlgPelorinCamera::EmbedVisionModule() {
    if (m_bEmbedding)
        return 0;  // a wait is under way already
    const CString path = m_strExePath;
    const CString name = ExecutableFileName(path);
    int processId = FindProcessOfExecutable(path);
    if (processId == 0 && !name.IsEmpty() && IsProcessRunning(name) != 0)
        WriteLog(
            ("Vision module: a program named " + name.str() + " runs elsewhere; it is left alone").c_str());
    HWND window = processId ? FindWindowOfProcess(processId) : nullptr;
    if (processId && !window) {
        // Running without a window: ended and started again.
        TerminateProcessOfExecutable(processId, path);
        processId = 0;
    }
    if (!window && FileExistsAt(path))
        processId = RunProgram(path);
    if (!window) {
        QPointer<CDlgPelorinCamera> self(this);
        m_bEmbedding = true;
        m_pOpenVision->setEnabled(false);
        QElapsedTimer waited;
        waited.start();
        while (!window) {
            if (!IsProcessOfExecutable(processId, path)) {
                processId = FindProcessOfExecutable(path);
                if (processId == 0)
                    break;
            }
            window = FindWindowOfProcess(processId);
            if (window || waited.elapsed() > m_iWindowWaitMs)
                break;
            QEventLoop pause;
            QTimer::singleShot(kWindowPollMs, &pause, &QEventLoop::quit);
            pause.exec();
            if (!self)
                return 0;  // the window went away meanwhile
        }
        m_bEmbedding = false;
        m_pOpenVision->setEnabled(true);
    }
    if (!window)
        return 0;
    m_hVisionWnd = window;
    if (m_pHost) {
        QWidget* mainWindow = m_pHost->window();
        QWindow* foreign = QWindow::fromWinId(reinterpret_cast<WId>(window));
        if (foreign) {
            // Without its caption and frame, a child of the main window.
            foreign->setFlags(foreign->flags() | Qt::FramelessWindowHint);
            delete m_pVisionContainer.data();
            m_pVisionContainer = QWidget::createWindowContainer(foreign, mainWindow);
        } else {
            WriteLog("Vision module: its window cannot be taken into the main window");
        }
    }
    ShowVisionWindow();
    return 1;
}

void CDlgPelorinCamera::PlaceVisionWindow() {
    if (!m_pVisionContainer || !m_pHost)
        return;
    QWidget* mainWindow = m_pHost->window();
    QRect area(m_pHost->mapTo(mainWindow, QPoint(0, 0)), m_pHost->size());
    area.setLeft(area.left() - 40);
    area.setTop(area.top() - 44);
    area.setBottom(area.bottom() - 44);
    m_pVisionContainer->setGeometry(area);
}

void CDlgPelorinCamera::ShowVisionWindow() {
    PlaceVisionWindow();
    if (m_pVisionContainer) {
        m_pVisionContainer->show();
        m_pVisionContainer->raise();
    }
}

void CDlgPelorinCamera::OnBnClickedOpenVisionModule() {
    const CString path = m_strExePath;
    const int processId = FindProcessOfExecutable(path);
    if (processId != 0 && m_hVisionWnd) {
        ShowVisionWindow();
        return;
    }
    if (processId != 0)
        TerminateProcessOfExecutable(processId, path);
    UpdateData(true);
    if (FileExistsAt(m_strExePath))
        EmbedVisionModule();
    if (m_hVisionWnd)
        ShowVisionWindow();
}

void CDlgPelorinCamera::OnBnClickedCloseVisionModule() {
    if (m_pVisionContainer)
        m_pVisionContainer->hide();
}

void CDlgPelorinCamera::OnBnClickedBrowseExe() {
    const QString chosen = m_pfnChooseExe ? m_pfnChooseExe(this) : QString();
    if (chosen.isEmpty())
        return;
    m_strExePath = C(chosen);
    m_pExePath->setText(chosen);
}

void CDlgPelorinCamera::OnBnClickedBrowseCutFolder() {
    UpdateData(true);
    const QString chosen = m_pfnChooseFolder ? m_pfnChooseFolder(this) : QString();
    if (chosen.isEmpty())
        return;
    m_strCutFilePath = C(chosen);
    UpdateData(false);
}

bool CDlgPelorinCamera::LoadCutFolderTask() {
    CStringArray files;
    ListFiles(m_strCutFilePath, files);
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        const CString& file = files[i];
        if (file.GetLength() < 3)
            continue;
        CString tail = file.Right(3);
        tail.MakeUpper();
        if (tail != "TSK")
            continue;
        const bool loaded =
            m_pfnLoadTask && m_pfnLoadTask(file, m_bigCameraPara.m_combo_cutter, m_dTaskFeedLength);
        if (m_combo_feed_Type->currentIndex() == 1)
            m_dTaskFeedLength = m_dFeed_len;
        return loaded;
    }
    return false;
}

void CDlgPelorinCamera::OnBnClickedOpenCutFile() {
    LoadCutFolderTask();
}

void CDlgPelorinCamera::OnCbnSelchangeFeedType() {
    UpdateData(true);
    m_bigCameraPara.m_combo_feed_Type = m_combo_feed_Type->currentIndex();
    ApplyFeedVisibility(false);
}

void CDlgPelorinCamera::OnCbnSelchangeHead() {
    UpdateData(true);
    m_bigCameraPara.m_combo_cutter = m_combo_cutter->currentIndex();
}

void CDlgPelorinCamera::OnBnClickedSaveParameters() {
    UpdateData(true);
    SaveParameters();
}

void CDlgPelorinCamera::OnBnClickedFeedMaterial() {
    UpdateData(true);
    ApplyFeedVisibility(true);
}

void OpenBigCameraDialog(CRuviRIDoc* doc, QWidget* mainView, QWidget* parent) {
    CDlgPelorinCamera dialog(doc, mainView, parent);
    dialog.exec();
}
