#include "dialogs/vision/recognition/PictureViewFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

CPictureViewFocus::CPictureViewFocus(QWidget* dialog, QWidget* view, std::function<void(int)> onFunctionKey)
    : QObject(dialog), m_dialog(dialog), m_view(view), m_onFunctionKey(std::move(onFunctionKey)) {
    // The events of the dialog's controls go to the controls, not to the dialog: only a filter on
    // the application sees all of them first.
    qApp->installEventFilter(this);
}

bool CPictureViewFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::Wheel) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || m_dialog.isNull() || widget->window() != m_dialog) {
        return false;
    }
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (m_onFunctionKey && key >= Qt::Key_F1 && key <= Qt::Key_F3) {
            m_onFunctionKey(key - Qt::Key_F1);
        }
        return false;
    }
    const Qt::FocusPolicy takes = type == QEvent::Wheel ? Qt::WheelFocus : Qt::ClickFocus;
    if (!m_view.isNull() && (widget->focusPolicy() & takes) != takes) {
        m_view->setFocus(Qt::MouseFocusReason);
    }
    return false;
}
