#include "ui/MainFrame.h"

#include "view/RuviRIView.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("RuviRI");
    m_pView = new CRuviRIView(this);
    setCentralWidget(m_pView);
    resize(1280, 800);
}
