#pragma once
// A window of the program's own that shows a text file read-only (the log, the shortcut key list),
// so the operator reads them whether or not the desktop has a viewer for text files. A file
// larger than the window keeps shows its end, where the newest lines of a log are.
#include <QDialog>

class QPlainTextEdit;

class CTextFileWindow : public QDialog {
    Q_OBJECT

public:
    // The most of a file the window reads, from its end.
    static constexpr qint64 kMostBytes = 2 * 1024 * 1024;

    CTextFileWindow(const QString& title, QWidget* parent = nullptr);

    // Reads the file (UTF-8, or GBK when its bytes are no UTF-8); false, with the window left
    // empty, when it cannot be read.
    bool Load(const QString& path, bool showEnd);
    QString Text() const;

private:
    QPlainTextEdit* m_pText = nullptr;
};
