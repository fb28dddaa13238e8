#pragma once
// The bitmap push button: one bitmap while up, another while pressed, sized to its bitmap.
#include <QAbstractButton>
#include <QPixmap>

class CBitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CBitmapButton(QWidget* parent = nullptr);

    // False when the normal bitmap is null; a null pressed bitmap draws the normal one.
    bool LoadBitmaps(const QPixmap& normal, const QPixmap& pressed = QPixmap());
    // Resizes the button to the normal bitmap.
    void SizeToContent();
    // The bitmap the button shows in its present state.
    const QPixmap& CurrentBitmap() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_pressed;
};
