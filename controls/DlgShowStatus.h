#pragma once
// The status overlay: a small frameless window without focus that shows one line of text over
// the main view while an operation runs, and hides again when the text is cleared.
#include <QWidget>

class QLabel;

class CDlgShowStatus : public QWidget {
    Q_OBJECT
public:
    explicit CDlgShowStatus(QWidget* parent = nullptr);

    // Shows the text centred over the parent (or where it stands); an empty text hides the overlay.
    void ShowStatusText(const QString& text);
    QString StatusText() const;

private:
    QLabel* m_pText = nullptr;
};
