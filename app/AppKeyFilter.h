#pragma once
// The application-wide key filter: every key press and release that reaches a top-level window
// is shown to the application's keyboard router before the window sees it, and the keys that the
// router consumes go no further.
#include <QObject>
#include <functional>

#include "app/RuviRIApp.h"

class QKeyEvent;

// Where the keyboard focus is, as the window layer tells it: outside the main window (a modal
// dialog, a file dialog, a menu, a popup or another window), in a text field of the main window,
// in a list of the main window, or elsewhere in the main window.
enum class KeyFocus { Elsewhere, TextField, List, MainWindow };

// Whether the Q key is held down now, wherever the keyboard focus is (a measurement on the card
// waits for it while a dialog may have the focus).
bool IsQKeyHeld();

// Set while a modal dialog that jogs one axis itself is open (the A-axis home offset dialog
// turns A with the left and right arrows): the up and down arrows then still reach the
// application's jog.
extern int g_bKeyJogInDialog;

class CAppKeyFilter : public QObject {
    Q_OBJECT

public:
    // Installs itself on the running application; the router must outlive the filter.
    explicit CAppKeyFilter(CRuviRIApp& app, QObject* parent = nullptr);
    ~CAppKeyFilter() override;

    // The router's view of a Qt key event; nVirtKey 0 for a key the router does not know.
    static KeyMessage ToKeyMessage(const QKeyEvent& event, bool release);

    // The router acts only on the key presses of the main window: none while the focus is
    // elsewhere (but the arrows while g_bFineJog is set, and the up and down arrows while
    // g_bKeyJogInDialog is set), only the function keys in a text field, all but Delete in a list. Releases always
    // reach it, so a jog ends however the focus moved. Without a query every key press reaches it.
    // The query is given the window the key arrived at, the one that has the keyboard.
    void SetFocusQuery(std::function<KeyFocus(QObject* window)> query) { m_focusQuery = std::move(query); }
    // Whether a key press with the focus there goes to the router.
    static bool Routes(KeyFocus focus, const KeyMessage& msg);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CRuviRIApp& m_app;
    std::function<KeyFocus(QObject* window)> m_focusQuery;
};
