#pragma once
#include <QMainWindow>

class CRuviRIView;

// The main window: it holds the main drawing view in its centre.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    CRuviRIView* View() const { return m_pView; }

private:
    CRuviRIView* m_pView = nullptr;
};
