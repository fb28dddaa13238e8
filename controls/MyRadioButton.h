#pragma once
#include <QRadioButton>

// The settings dialogs' radio button: the arrow keys do not move the choice between the
// buttons of a group, so a choice changes only by a click or by the dialog's own code.
class CMyRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit CMyRadioButton(QWidget* parent = nullptr);
    explicit CMyRadioButton(const QString& text, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    // True (the event is dropped) for a key press of Left, Up, Right or Down.
    virtual bool PreTranslateMessage(QEvent* event);
};
