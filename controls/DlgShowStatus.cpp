/*
 * Shows and places a one-line overlay. Its position is worked out anew on each call with text, not
 * when the parent moves later.
 */
#include "controls/DlgShowStatus.h"

#include <QHBoxLayout>
#include <QLabel>

CDlgShowStatus::CDlgShowStatus(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QHBoxLayout(this);
    m_pText = new QLabel(this);
    m_pText->setObjectName("StatusText");
    QFont font = m_pText->font();
    font.setPointSize(14);
    font.setBold(true);
    m_pText->setFont(font);
    layout->addWidget(m_pText);
}

void CDlgShowStatus::ShowStatusText(const QString& text) {
    m_pText->setText(text);
    if (text.isEmpty()) {
        hide();
        return;
    }
    // The size must fit the new text before it is used for centring: 200 by 40 around (500, 400)
    // goes to (400, 380).
    adjustSize();
    if (QWidget* owner = parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    show();
}

QString CDlgShowStatus::StatusText() const {
    return isVisible() ? m_pText->text() : QString();
}
