#pragma once
// The wait cursor over the application while a file is read; nothing without a window
// application (tests, tools).
#include <QCursor>
#include <QGuiApplication>

class CWaitCursor {
public:
    CWaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_shown) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
    ~CWaitCursor() { End(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    void End() {
        if (m_shown) {
            QGuiApplication::restoreOverrideCursor();
            m_shown = false;
        }
    }

private:
    bool m_shown;
};
