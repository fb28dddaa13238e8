#pragma once
// The transform dialogs of the curve menu: move, rotate, mirror and offset. Each works on the
// document's preview copies only: every edit transforms the copies by the change since the
// previous edit (a field takes effect when it loses the focus, a radio button on its click). OK
// hands the values back for the command to apply to the selected curves; Copy adds the
// transformed copies to the job and ends as cancelled; Cancel changes nothing.
#include <functional>

#include "dialogs/settings/SettingsDialog.h"

class CRuviRIDoc;

class CDlgTransferBase : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kCopyButton = 1597;
    static constexpr int kPreviewCheck = 1949;
    static constexpr int kAngleEdit = 1387;
    static constexpr int kFirstRadio = 1054;

    CDlgTransferBase(int templateId, CRuviRIDoc& doc, QWidget* parent);

    BOOL OnInitDialog() override;
    // The copies join the job as the new selection; the dialog ends as cancelled.
    void OnBnClickedCopy();
    // The preview flag follows the check box.
    void OnBnClickedPreview();

    int m_bPreview = 0;

protected:
    // Lays the controls of the dialog's own part out beside the button column.
    void FinishLayout(QLayout* own);
    void DoDataExchange(CDataExchange& dx) override;
    // The radio group from kFirstRadio: the checked button's position, or sets it.
    void ExchangeRadio(CDataExchange& dx, int count, int& value);
    // Calls the handler when the edit loses the focus (or takes Enter).
    void OnKillFocus(int editId, std::function<void()> handler);
    void SetCommonTexts();

    CRuviRIDoc& m_doc;
};

class CDlgTransfer_Move : public CDlgTransferBase {
    Q_OBJECT

public:
    static constexpr int kTemplate = 515;
    static constexpr int kMoveXEdit = 1384;
    static constexpr int kMoveYEdit = 1385;
    static constexpr int kDistanceEdit = 1386;

    CDlgTransfer_Move(CRuviRIDoc& doc, QWidget* parent = nullptr);
    BOOL OnInitDialog() override;

    // Edits 1384 and 1385: the copies move by the change of X and Y.
    void MovePreviewXY();
    // Edits 1386 and 1387: X and Y follow distance and angle, the copies the change of X and Y.
    void MovePreviewPolar();

    double m_dMoveX = 0.0;
    double m_dMoveY = 0.0;
    double m_dMoveDist = 0.0;
    double m_dMoveAngle = 0.0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

class CDlgTransfer_Rotate : public CDlgTransferBase {
    Q_OBJECT

public:
    static constexpr int kTemplate = 505;

    CDlgTransfer_Rotate(CRuviRIDoc& doc, QWidget* parent = nullptr);
    BOOL OnInitDialog() override;
    // Edit 1387: the copies turn by the change of the angle about the document's rotation centre.
    void RotatePreview();

    double m_dRotateAngle = 0.0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

class CDlgTransfer_Mirror : public CDlgTransferBase {
    Q_OBJECT

public:
    static constexpr int kTemplate = 506;

    // Building the dialog mirrors the copies about the vertical axis, its first choice.
    CDlgTransfer_Mirror(CRuviRIDoc& doc, QWidget* parent = nullptr);
    BOOL OnInitDialog() override;
    // Radio buttons 1054 to 1056: the mirror that carries the copies from the previous choice to
    // the new one.
    void SwitchAxis();
    void MirrorPreview(int axis);

    int m_iMirrorAxis = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

class CDlgTransfer_offset : public CDlgTransferBase {
    Q_OBJECT

public:
    static constexpr int kTemplate = 507;

    CDlgTransfer_offset(CRuviRIDoc& doc, QWidget* parent = nullptr);
    BOOL OnInitDialog() override;
    // Radio buttons 1054, 1055 and edit 1387: the closed copies are offset by the change of the
    // signed distance (left positive, right negative).
    void OffsetPreview();

    int m_iOffsetSide = 0;
    double m_dOffsetDist = 0.0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

namespace ruviri {
// Routes the document's transform commands to these dialogs.
void InstallTransformDialogs();
}  // namespace ruviri
