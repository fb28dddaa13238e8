#pragma once
// The main window's status bar as the view writes it: panes 0 to 3 are labels named after their
// indicator ids 129 to 132, pane 4 is the progress bar named 133. The status bar itself is named
// after the standard status bar id.
#include <QString>

class QStatusBar;
class QWidget;

inline constexpr int kStatusBarId = 59393;
inline constexpr int kFirstStatusPaneId = 129;
inline constexpr int kStatusPaneCount = 5;
inline constexpr int kProgressPane = 4;

// The status bar of the main window that holds the widget (the frame's own, else a descendant
// named 59393), or null.
QStatusBar* FindMainStatusBar(QWidget* widget);
// Text of pane 0 to 3, on one line (line breaks become blanks); nothing without the bar or the
// pane.
void SetStatusPaneText(QStatusBar* bar, int pane, const QString& text);
QString StatusPaneText(QStatusBar* bar, int pane);
// The progress pane's value, 0 to 100.
void SetStatusProgress(QStatusBar* bar, int percent);
int StatusProgress(QStatusBar* bar);
