#pragma once
// The animated picture control: shows a sequence of frames, one after another on a timer, scaled
// to the control. The frames come from a folder of pictures (played in the order of their file
// names) or from one picture file with several frames (an animated GIF).
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <vector>

class CPictureEx : public QLabel {
    Q_OBJECT
public:
    // The time each frame stands when the picture gives none, ms.
    static constexpr int kDefaultFrameMs = 120;
    // A file never gives more frames than this (a reader that keeps answering stops here).
    static constexpr std::size_t kMaxFrames = 1000;

    explicit CPictureEx(QWidget* parent = nullptr);

    // Replaces the frames by those of the path; false (no frames, nothing shown, no animation)
    // when no frame can be read there.
    bool Load(const QString& path);
    // Starts the animation from the first frame; false without frames. One frame stands still.
    bool Draw();
    void Stop();
    // Stops and forgets the frames.
    void UnLoad();

    bool IsPlaying() const { return m_timer.isActive(); }
    int FrameCount() const { return static_cast<int>(m_frames.size()); }
    int CurrentFrame() const { return m_current; }
    const QString& LoadedPath() const { return m_path; }

private:
    void ShowFrame(int index);
    void NextFrame();

    std::vector<QPixmap> m_frames;
    std::vector<int> m_delays;
    int m_current = -1;
    QString m_path;
    QTimer m_timer;
};
