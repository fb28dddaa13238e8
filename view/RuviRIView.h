#pragma once
#include <QColor>
#include <QOpenGLWidget>

// The main drawing view. For now it only owns the OpenGL context and clears it to the
// view background; the drawing of the job lands on it later.
class CRuviRIView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit CRuviRIView(QWidget* parent = nullptr);

    void SetBackgroundColor(const QColor& color);
    QColor BackgroundColor() const { return m_background; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    QColor m_background = Qt::white;
};
