#pragma once
// The frame of the large machines' port windows: a column of rows, each a label and beside it a
// port list or a number edit bound to one value of the machine parameter set, then OK and Cancel,
// and "go" beside the X gap. OK stores the values in memory (the file follows with the next save);
// "go" moves the X drive by the stored gap.
#include <span>
#include <vector>

#include "dialogs/settings/SettingsDialog.h"
#include "machine/parameters/MachineParameters.h"

class CNewMotionCard;

// One row: the label (its template caption, the language text shown instead or 0 to keep the
// caption, and what follows that text) and the control beside it. Exactly one of port, count and
// number is set: a port list, an edit of a whole number or an edit of a number; an edit names its
// parameter for its range.
struct LargeMachinePortRow {
    int label;
    const char* caption;
    int text = 0;
    const char* textSuffix = "";
    int control;
    int MachineParameters::*port = nullptr;
    int MachineParameters::*count = nullptr;
    double MachineParameters::*number = nullptr;
    const char* member = nullptr;
};

constexpr LargeMachinePortRow PortRow(int label, const char* caption, int text, int combo,
                                      int MachineParameters::*key) {
    return {.label = label, .caption = caption, .text = text, .control = combo, .port = key};
}
constexpr LargeMachinePortRow CountRow(int label, const char* caption, int text, int edit,
                                       int MachineParameters::*key, const char* member) {
    return {
        .label = label, .caption = caption, .text = text, .control = edit, .count = key, .member = member};
}
constexpr LargeMachinePortRow NumberRow(int label, const char* caption, int text, int edit,
                                        double MachineParameters::*key, const char* member) {
    return {
        .label = label, .caption = caption, .text = text, .control = edit, .number = key, .member = member};
}

// One window: its template, the language text of its caption, its rows top to bottom, and how
// "go" switches the X drive on a gear machine (the drive is switched off as 2 there either way).
struct LargeMachinePortWindow {
    int templateId;
    int caption;
    std::span<const LargeMachinePortRow> rows;
    // "go" takes the controls into the dialog first (the move is still by the stored gap).
    bool goReadsControls;
    // "go" switches drive 2 on rather than drive 1.
    bool goSwitchesGearDriveOn;
};

class CLargeMachinePortDialog : public CSettingsDialog {
    Q_OBJECT
public:
    // The window's tables outlive the dialog. The card is required: the window reads and stores
    // its values and moves its X drive; its openers open it only when they hold a card.
    CLargeMachinePortDialog(const LargeMachinePortWindow& window, QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnGo();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    const LargeMachinePortWindow& m_window;
    CNewMotionCard* m_pCard;
    // The edits' values, row by row (unused where the row is a port list).
    std::vector<int> m_counts;
    std::vector<double> m_numbers;
};
