#include "view/StatusPanes.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace {

QString PaneName(int pane) {
    return QString::number(kFirstStatusPaneId + pane);
}

}  // namespace

QStatusBar* FindMainStatusBar(QWidget* widget) {
    if (widget == nullptr)
        return nullptr;
    QWidget* top = widget->window();
    if (auto* frame = qobject_cast<QMainWindow*>(top))
        return frame->statusBar();
    return top->findChild<QStatusBar*>(QString::number(kStatusBarId));
}

void SetStatusPaneText(QStatusBar* bar, int pane, const QString& text) {
    if (bar == nullptr || pane < 0 || pane >= kProgressPane)
        return;
    // A pane is one line: a text of several lines would make the whole bar grow.
    QString line = text;
    line.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
    if (auto* label = bar->findChild<QLabel*>(PaneName(pane)))
        label->setText(line);
}

QString StatusPaneText(QStatusBar* bar, int pane) {
    if (bar == nullptr)
        return {};
    if (auto* label = bar->findChild<QLabel*>(PaneName(pane)))
        return label->text();
    return {};
}

void SetStatusProgress(QStatusBar* bar, int percent) {
    if (bar == nullptr)
        return;
    if (auto* progress = bar->findChild<QProgressBar*>(PaneName(kProgressPane)))
        progress->setValue(percent);
}

int StatusProgress(QStatusBar* bar) {
    if (bar == nullptr)
        return -1;
    if (auto* progress = bar->findChild<QProgressBar*>(PaneName(kProgressPane)))
        return progress->value();
    return -1;
}
