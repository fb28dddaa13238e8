#include "controls/PictureEx.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

CPictureEx::CPictureEx(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { NextFrame(); });
}

bool CPictureEx::Load(const QString& path) {
    UnLoad();
    const QFileInfo info(path);
    if (info.isDir()) {
        const QStringList names =
            QDir(path).entryList({"*.png", "*.jpg", "*.bmp", "*.gif"}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QPixmap frame;
            if (frame.load(QDir(path).filePath(name))) {
                m_frames.push_back(frame);
                m_delays.push_back(kDefaultFrameMs);
            }
        }
    } else if (info.isFile()) {
        QImageReader reader(path);
        while (reader.canRead() && m_frames.size() < kMaxFrames) {
            const QImage image = reader.read();
            if (image.isNull())
                break;
            m_frames.push_back(QPixmap::fromImage(image));
            const int delay = reader.nextImageDelay();
            m_delays.push_back(delay > 0 ? delay : kDefaultFrameMs);
        }
    }
    if (m_frames.empty())
        return false;
    m_path = path;
    ShowFrame(0);
    return true;
}

bool CPictureEx::Draw() {
    if (m_frames.empty())
        return false;
    ShowFrame(0);
    if (m_frames.size() > 1)
        m_timer.start(m_delays[0]);
    return true;
}

void CPictureEx::Stop() {
    m_timer.stop();
}

void CPictureEx::UnLoad() {
    Stop();
    m_frames.clear();
    m_delays.clear();
    m_current = -1;
    m_path.clear();
    clear();
}

void CPictureEx::ShowFrame(int index) {
    m_current = index;
    setPixmap(m_frames[static_cast<std::size_t>(index)]);
}

void CPictureEx::NextFrame() {
    if (m_frames.empty())
        return;
    const int next = (m_current + 1) % FrameCount();
    ShowFrame(next);
    m_timer.start(m_delays[static_cast<std::size_t>(next)]);
}
