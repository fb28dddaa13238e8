/*
 * The text in the editable combo box is the key to everything here: the timer looks up the picture
 * by it, Delete removes the set of that name and OK loads it. Names come from the process
 * parameter set library, and the picture is read from its file again on each redraw. The caller's
 * record is copied in at the start and replaced only through OK.
 */
#include "dialogs/vision/recognition/DlgImageProParaSelect.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "base/LangTable.h"
#include "vision/recognition/ProcessParaSets.h"

namespace {

// An empty entry in the language table gives the built-in text.
QString Text(int line, const char* fallback) {
    const CString text = GetLangText(line);
    return text.IsEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(text.GetString());
}

// The picture file through OpenCV's reader, as a Qt image; null when it does not load.
QImage ReadPicture(const CString& path) {
    cv::Mat bgr;
    try {
        // imread reports an unreadable file with an empty matrix, but it can also throw; both
        // cases end as a null image.
        bgr = cv::imread(path.GetString(), cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return QImage();
    }
    if (bgr.empty()) {
        return QImage();
    }
    cv::Mat rgb;
    // OpenCV stores blue first, while Format_RGB888 expects red first.
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    // The QImage constructor only wraps the matrix memory, which is freed on return, so copy()
    // makes the result own its pixels. The step is passed because matrix rows may be longer than
    // three bytes per pixel.
    return QImage(rgb.data, rgb.cols, rgb.rows, static_cast<int>(rgb.step), QImage::Format_RGB888).copy();
}

}  // namespace

CDlgImageProParaSelect::CDlgImageProParaSelect(const PictureRecognitionParameters& start, QWidget* parent)
    : QDialog(parent) {
    // A set whose file cannot be read comes back as the caller's values, never undefined ones.
    CopyPictureRecognitionPara(m_para, start);
    setWindowTitle(Text(1920, "提取参数配置"));
    setStyleSheet("QDialog, QLabel { background-color: rgb(239, 247, 253); }");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(Text(1921, "已保存配置列表"), this), 0, 0);
    m_pList = new QComboBox(this);
    m_pList->setEditable(true);
    // Without this, pressing Enter on a typed name would add it to the list although no such set
    // has been saved.
    m_pList->setInsertPolicy(QComboBox::NoInsert);
    m_pList->setMinimumWidth(220);
    layout->addWidget(m_pList, 0, 1, 1, 2);
    m_pPicture = new QLabel(this);
    m_pPicture->setFixedSize(400, 300);
    m_pPicture->setFrameShape(QFrame::Box);
    layout->addWidget(m_pPicture, 1, 0, 1, 3);
    m_pDelete = new QPushButton(Text(1922, "删除"), this);
    m_pRename = new QPushButton(Text(1923, "重命名"), this);
    m_pRename->hide();
    m_pRename->setEnabled(false);
    m_pOK = new QPushButton(Text(1924, "确定"), this);
    m_pCancel = new QPushButton(Text(1925, "取消"), this);
    layout->addWidget(m_pDelete, 2, 0);
    layout->addWidget(m_pOK, 2, 1);
    layout->addWidget(m_pCancel, 2, 2);
    connect(m_pDelete, &QPushButton::clicked, this, &CDlgImageProParaSelect::OnDelete);
    connect(m_pOK, &QPushButton::clicked, this, &CDlgImageProParaSelect::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    for (const std::string& name : ListProcessParaSetNames()) {
        m_pList->addItem(QString::fromStdString(name));
    }
    if (m_pList->count() > 0) {
        m_pList->setCurrentIndex(0);
        DrawSetPicture(m_pList->currentText());
    }
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(100);
    // Polling the text covers picked and typed names alike. Each tick reads and decodes the file
    // on the window thread.
    connect(m_pTimer, &QTimer::timeout, this, [this] { DrawSetPicture(m_pList->currentText()); });
    m_pTimer->start();
}

int CDlgImageProParaSelect::DoModal() {
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgImageProParaSelect::DrawSetPicture(const QString& name) {
    const std::string set = name.toStdString();
    QImage picture;
    // A half-typed name that fails the check opens no file and clears the frame.
    if (IsValidProcessParaSetName(set)) {
        picture = ReadPicture(ProcessParaSetPicture(set));
    }
    m_shownName = name;
    m_shownPicture = picture;
    if (picture.isNull()) {
        m_pPicture->clear();
        return;
    }
    // Stretched into the frame; the aspect ratio is not kept.
    m_pPicture->setPixmap(QPixmap::fromImage(picture.scaled(m_pPicture->size(), Qt::IgnoreAspectRatio)));
}

void CDlgImageProParaSelect::OnDelete() {
    const std::string name = m_pList->currentText().toStdString();
    DeleteProcessParaSet(name);
    const int index = m_pList->currentIndex();
    // The index is -1 when the list has no current item.
    if (index >= 0) {
        m_pList->removeItem(index);
    }
    if (m_pList->count() > 0) {
        m_pList->setCurrentIndex(0);
    } else {
        m_pList->setEditText(QString());
    }
    // Redrawn at once rather than at the next tick, so the deleted set's picture does not linger.
    DrawSetPicture(m_pList->currentText());
}

void CDlgImageProParaSelect::OnOK() {
    // Taken from the text and not from the list index, so a typed name works as well as a picked
    // one.
    LoadProcessParaSet(m_pList->currentText().toStdString(), m_para);
    accept();
}
