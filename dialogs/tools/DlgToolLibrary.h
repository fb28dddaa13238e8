#pragma once
// The milling tool library: the card's four tool lists as a tree by type, each tool marked where
// it sits. Add, edit and delete save the library at once; an add or an edit can also place the
// tool in the spindle or a station, which saves the magazine set at once.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;
class CTreeCtrlEx;

class CDlgToolLibrary : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 739;
    static constexpr int kTree = 1776;
    static constexpr int kTextNameTaken = 1412;

    explicit CDlgToolLibrary(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void BuildTree();
    CTreeCtrlEx* Tree() const { return m_pTree; }

private:
    // Puts the tool in the spindle (0) or station 1 to 9 and saves the magazine set; other places
    // do nothing.
    void PlaceTool(int place, int type, const CString& name);

    CNewMotionCard* m_pCard;
    CTreeCtrlEx* m_pTree = nullptr;
};
