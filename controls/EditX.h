#pragma once
// The tool edit box of the milling tool library: a double-click opens the milling tool picker and
// writes the picked tool's type and name into the box.
#include <QLineEdit>

#include "controls/MillToolPicker.h"
#include "platform/mfc/Rect.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"

class CEditX : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditX(QWidget* parent = nullptr);
    ~CEditX() override;

    // Runs the picker: the box becomes "<type text>_<name>", where the type text is language text
    // 1408 + type index, or "<type index + 1>#" when that text is empty; it becomes empty when the
    // picker is cancelled or confirmed without a tool. Without an installed picker (see
    // MillToolPicker.h) the box keeps its text.
    void OnLButtonDblClk(UINT nFlags, CPoint point);

protected:
    // The tool pick, then the line edit's own double-click handling.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
