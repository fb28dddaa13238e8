#pragma once
// The head and cutter parameter dialog: edits, one head at a time, the values of a head and of
// the cutter type it carries. Save stores them in memory and refreshes the panels; Apply stores
// them and writes the parameter file. The cutter lists are written whenever the dialog goes.
#include <map>

#include "dialogs/settings/SettingsDialog.h"

class CButtonST;
class CNewMotionCard;
class QComboBox;

class CDlgCutterParameter : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 348;
    static constexpr int kHeadList = 1551;
    static constexpr int kToolList = 1552;
    static constexpr int kAlternate = 1185;
    static constexpr int kRoundDepth = 1184;
    static constexpr int kSwatch = 1980;
    static constexpr int kApply = 1561;
    static constexpr int kSave = 1489;
    static constexpr int kCancel = 1490;
    // Opens the blade offset jog.
    static constexpr int kBladeJog = 1382;
    static constexpr int kBladeJogText = 3320;
    static constexpr int kTextCutterTypeChanged = 1577;
    static constexpr int kTextSavedLog = 1308;

    // The control states by head and cutter type.
    enum class State { Normal, NoCutter, MarkingHead, LightHead, Punch, Pen };
    enum class Moment { Opening, HeadChange, ToolChange };

    explicit CDlgCutterParameter(QWidget* parent, CNewMotionCard* card);
    // Writes the cutter lists, whatever ended the dialog.
    ~CDlgCutterParameter() override;

    BOOL OnInitDialog() override;
    void OnHeadChanged();
    void OnToolChanged();
    void OnAlternateClicked();
    void OnRoundDepthClicked();
    void OnColorClicked();
    void OnApply();
    void OnSave();
    void OnBladeJogClicked();

    int GetHead() const { return m_iHead; }
    int GetTool() const { return m_iTool; }
    int GetLibraryIndex() const { return m_iLibraryIndex; }
    COLORREF GetColor() const { return m_crColor; }
    State GetState() const { return m_state; }
    CButtonST* GetSwatch() const { return m_pSwatch; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void BuildControls();
    void FillLists();
    void LoadValues();
    // False when a field did not hold a number: nothing was stored.
    bool StoreValues();
    bool IsAlternateHead(int head) const;
    bool NewCutterFlags() const;
    bool MachineHasHead(int head) const;
    State StateFor(int head, int tool, Moment moment) const;
    void ApplyStates(State state, Moment moment);
    // The V-cut and router rules for the cutter type.
    void ApplyTypeRules(int tool);
    void SetAlternateVisible(bool visible);
    // Type fields of cutter type t into the members; all of the table when ids is empty.
    void LoadTypeFields(int tool, std::initializer_list<int> ids = {});
    void LoadTypeColor(int tool);
    void LoadHeadOffsets(int head);
    void LoadLightOffsets(int head);
    // The router edits from the pair that the cutter type selects, when it selects one.
    bool LoadOffsetPair(int tool, bool kissOnlyOnS3Machines, bool punchOnlyWithNewCutter);
    void SetPair(double x, double y);
    void RepaintSwatch();
    void SelectTool(int tool);
    int SelectedTool() const;
    double& Value(int id) { return m_value[id]; }

    CNewMotionCard* m_pCard;
    int m_iHead = 0;
    int m_iTool = 0;
    int m_iLibraryIndex = 0;
    COLORREF m_crColor = 0;
    int m_bAlternate = 0;
    State m_state = State::Normal;
    std::map<int, double> m_value;
    std::map<int, int> m_check;
    CButtonST* m_pSwatch = nullptr;
    QComboBox* m_pHeadList = nullptr;
    QComboBox* m_pToolList = nullptr;
};
