#pragma once
// Keyboard routing of the picture dialogs: every click or wheel turn anywhere in the dialog first
// gives the keyboard focus to the picture view, so that its zoom, pan and edit keys work without
// clicking it; a control that takes the focus by a click (an edit, a button) still takes it. The
// function keys F1, F2 and F3 pressed anywhere in the dialog are reported before the focused
// control sees them. Events are always passed on unchanged.
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

class CPictureViewFocus : public QObject {
public:
    // Lives as long as the dialog (its parent). onFunctionKey gets 0 for F1, 1 for F2, 2 for F3;
    // a key that travels up through several controls may be reported more than once, so the
    // handler must only set a state.
    CPictureViewFocus(QWidget* dialog, QWidget* view, std::function<void(int)> onFunctionKey = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_view;
    std::function<void(int)> m_onFunctionKey;
};
