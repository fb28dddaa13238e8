#pragma once
// The tool edit box of the milling tool library: a double-click opens the milling tool picker and
// writes the picked tool's type and name into the box.
#include <QLineEdit>
#include <functional>
#include <optional>

#include "platform/mfc/Rect.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"

// The tool the operator confirmed in the milling tool picker.
struct PickedMillTool {
    int m_nTypeIndex = 0;  // 0 to 3
    CString m_strName;
};

// Shows the milling tool picker modally; no value when it was cancelled or no tool was picked.
// The picker is a dialog of a higher layer, which installs this function at start-up.
using MillToolPicker = std::function<std::optional<PickedMillTool>()>;
// Installs the picker and returns the previous one; an empty function removes it.
MillToolPicker SetMillToolPicker(MillToolPicker picker);

class CEditX : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditX(QWidget* parent = nullptr);
    ~CEditX() override;

    // Runs the picker: the box becomes "<type text>_<name>", where the type text is language text
    // 1408 + type index, or "<type index + 1>#" when that text is empty; it becomes empty when the
    // picker is cancelled. Without an installed picker the box keeps its text.
    void OnLButtonDblClk(UINT nFlags, CPoint point);

protected:
    // The tool pick, then the line edit's own double-click handling.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
