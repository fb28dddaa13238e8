#pragma once
// The lamp picture of the link panels: bitmap 677 (lit) while the link is up, 137 otherwise,
// drawn here as a lit or dark disc; a click toggles the link like the panel's button. The shown
// bitmap number is kept as the property "bitmap", so tests can read it.
#include <QLabel>

class CLinkLamp : public QLabel {
    Q_OBJECT
public:
    static constexpr int kLit = 677;
    static constexpr int kDark = 137;

    explicit CLinkLamp(QWidget* parent = nullptr);
    void SetBitmap(int id);
    int Bitmap() const { return m_nBitmap; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_nBitmap = kDark;
};
