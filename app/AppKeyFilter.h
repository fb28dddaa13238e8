#pragma once
// The application-wide key filter: every key press and release that reaches a top-level window
// is shown to the application's keyboard router before the window sees it, and the keys that the
// router consumes go no further.
#include <QObject>

#include "app/RuviRIApp.h"

class QKeyEvent;

class CAppKeyFilter : public QObject {
    Q_OBJECT

public:
    // Installs itself on the running application; the router must outlive the filter.
    explicit CAppKeyFilter(CRuviRIApp& app, QObject* parent = nullptr);
    ~CAppKeyFilter() override;

    // The router's view of a Qt key event; nVirtKey 0 for a key the router does not know.
    static KeyMessage ToKeyMessage(const QKeyEvent& event, bool release);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CRuviRIApp& m_app;
};
