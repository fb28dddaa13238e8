#include "dialogs/DlgTransfer.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/document/DocCommands.h"
#include "app/document/RuviRIDoc.h"
#include "app/document/TransformDialogs.h"
#include "base/LangTable.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

constexpr int kGroupBox = 1948;
constexpr double kPi = 3.141592653589793;

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A unit label ("mminch" until the unit labels are set).
QLabel* UnitLabel(QWidget* dialog, const char* text) {
    auto* label = new QLabel(Utf8(text), dialog);
    label->setObjectName(ControlName(-1));
    return label;
}

}  // namespace

// --- The shared part ---------------------------------------------------------------------------

CDlgTransferBase::CDlgTransferBase(int templateId, CRuviRIDoc& doc, QWidget* parent)
    : CSettingsDialog(templateId, parent), m_doc(doc) {}

void CDlgTransferBase::FinishLayout(QLayout* own) {
    auto* column = new QVBoxLayout;
    QPushButton* ok = AddOkButton(Utf8("确定"));
    ok->setDefault(true);
    column->addWidget(ok);
    column->addWidget(AddCancelButton(Utf8("取消")));
    QPushButton* copy = AddButton(kCopyButton, Utf8("复制"));
    connect(copy, &QPushButton::clicked, this, [this] { OnBnClickedCopy(); });
    column->addWidget(copy);
    QCheckBox* preview = AddCheck(kPreviewCheck, Utf8("预览"));
    connect(preview, &QCheckBox::clicked, this, [this] { OnBnClickedPreview(); });
    column->addWidget(preview);
    column->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addLayout(own, 1);
    row->addLayout(column);
    row->setSizeConstraint(QLayout::SetFixedSize);
}

BOOL CDlgTransferBase::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    UpdateData(FALSE);
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDlgTransferBase::SetCommonTexts() {
    SetLangText(kCopyButton, 391);
    SetLangText(kPreviewCheck, 392);
    SetLangText(IDOK, 362);
    SetLangText(IDCANCEL, 365);
}

void CDlgTransferBase::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, kPreviewCheck, m_bPreview);
}

void CDlgTransferBase::ExchangeRadio(CDataExchange& dx, int count, int& value) {
    for (int k = 0; k < count; ++k) {
        auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(kFirstRadio + k));
        if (radio == nullptr) {
            continue;
        }
        if (dx.m_bSaveAndValidate) {
            if (radio->isChecked()) {
                value = k;
            }
        } else {
            radio->setChecked(k == value);
        }
    }
}

void CDlgTransferBase::OnKillFocus(int editId, std::function<void()> handler) {
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(editId))) {
        connect(edit, &QLineEdit::editingFinished, this, std::move(handler));
    }
}

void CDlgTransferBase::OnBnClickedCopy() {
    m_doc.AdoptTransformPreview();
    OnCancel();
}

void CDlgTransferBase::OnBnClickedPreview() {
    UpdateData(TRUE);
    g_bShowPreview = m_bPreview != 0 ? 1 : 0;
    m_doc.RefreshViews();
}

// --- Move ----------------------------------------------------------------------------------------

CDlgTransfer_Move::CDlgTransfer_Move(CRuviRIDoc& doc, QWidget* parent)
    : CDlgTransferBase(kTemplate, doc, parent) {
    QGroupBox* group = AddGroup(kGroupBox, Utf8("位置"));
    auto* grid = new QGridLayout(group);
    const struct {
        int label;
        const char* text;
        int edit;
        const char* unit;
    } rows[] = {{1859, "水平", kMoveXEdit, "mminch"},
                {1860, "垂直", kMoveYEdit, "mminch"},
                {1861, "距离", kDistanceEdit, "mminch"},
                {1862, "角度", kAngleEdit, "o"}};
    int row = 0;
    for (const auto& each : rows) {
        grid->addWidget(AddLabel(each.label, Utf8(each.text)), row, 0);
        grid->addWidget(AddEdit(each.edit), row, 1);
        grid->addWidget(UnitLabel(this, each.unit), row, 2);
        SetFieldLabel(each.edit, each.label);
        ++row;
    }
    // A move past any machine's travel is a slip of the finger.
    SetFieldRange(kMoveXEdit, ruviri::kTravel, "x", FieldUnit::Length);
    SetFieldRange(kMoveYEdit, ruviri::kTravel, "y", FieldUnit::Length);
    SetFieldRange(kDistanceEdit, ruviri::kTravel, "distance", FieldUnit::Length);
    SetFieldRange(kAngleEdit, ruviri::kAngle, "angle");
    auto* own = new QVBoxLayout;
    own->addWidget(group);
    FinishLayout(own);
    OnKillFocus(kMoveXEdit, [this] { MovePreviewXY(); });
    OnKillFocus(kMoveYEdit, [this] { MovePreviewXY(); });
    OnKillFocus(kDistanceEdit, [this] { MovePreviewPolar(); });
    OnKillFocus(kAngleEdit, [this] { MovePreviewPolar(); });
}

BOOL CDlgTransfer_Move::OnInitDialog() {
    CDlgTransferBase::OnInitDialog();
    SetWindowText(GetLangText(393));
    SetLangText(kGroupBox, 394);
    SetLangText(1859, 389);
    SetLangText(1860, 390);
    SetLangText(1861, 395);
    SetLangText(1862, 396);
    SetCommonTexts();
    UpdateUnitLabels();
    return TRUE;
}

void CDlgTransfer_Move::DoDataExchange(CDataExchange& dx) {
    CDlgTransferBase::DoDataExchange(dx);
    DDX_Text(dx, kMoveXEdit, m_dMoveX);
    DDX_Text(dx, kMoveYEdit, m_dMoveY);
    DDX_Text(dx, kDistanceEdit, m_dMoveDist);
    DDX_Text(dx, kAngleEdit, m_dMoveAngle);
}

void CDlgTransfer_Move::MovePreviewXY() {
    const double oldX = m_dMoveX;
    const double oldY = m_dMoveY;
    if (!UpdateData(TRUE)) {
        return;
    }
    m_doc.MoveTransformPreview(UnitToMm(m_dMoveX - oldX), UnitToMm(m_dMoveY - oldY));
}

void CDlgTransfer_Move::MovePreviewPolar() {
    const double oldDistance = m_dMoveDist;
    const double oldAngle = m_dMoveAngle;
    const double oldX = m_dMoveX;
    const double oldY = m_dMoveY;
    if (!UpdateData(TRUE)) {
        return;
    }
    if (m_dMoveDist == oldDistance && m_dMoveAngle == oldAngle) {
        return;
    }
    m_dMoveX = m_dMoveDist * std::cos(m_dMoveAngle * kPi / 180.0);
    m_dMoveY = m_dMoveDist * std::sin(m_dMoveAngle * kPi / 180.0);
    m_doc.MoveTransformPreview(UnitToMm(m_dMoveX - oldX), UnitToMm(m_dMoveY - oldY));
    UpdateData(FALSE);
}

// --- Rotate --------------------------------------------------------------------------------------

CDlgTransfer_Rotate::CDlgTransfer_Rotate(CRuviRIDoc& doc, QWidget* parent)
    : CDlgTransferBase(kTemplate, doc, parent) {
    auto* own = new QHBoxLayout;
    own->addWidget(AddLabel(1862, Utf8("角度")));
    own->addWidget(AddEdit(kAngleEdit));
    own->addWidget(UnitLabel(this, "o"));
    SetFieldLabel(kAngleEdit, 1862);
    SetFieldRange(kAngleEdit, ruviri::kAngle, "angle");
    FinishLayout(own);
    OnKillFocus(kAngleEdit, [this] { RotatePreview(); });
}

BOOL CDlgTransfer_Rotate::OnInitDialog() {
    CDlgTransferBase::OnInitDialog();
    SetWindowText(GetLangText(401));
    SetLangText(1862, 396);
    SetCommonTexts();
    return TRUE;
}

void CDlgTransfer_Rotate::DoDataExchange(CDataExchange& dx) {
    CDlgTransferBase::DoDataExchange(dx);
    DDX_Text(dx, kAngleEdit, m_dRotateAngle);
}

void CDlgTransfer_Rotate::RotatePreview() {
    const double old = m_dRotateAngle;
    if (!UpdateData(TRUE)) {
        return;
    }
    m_doc.RotateTransformPreview(m_dRotateAngle - old);
}

// --- Mirror --------------------------------------------------------------------------------------

CDlgTransfer_Mirror::CDlgTransfer_Mirror(CRuviRIDoc& doc, QWidget* parent)
    : CDlgTransferBase(kTemplate, doc, parent) {
    QGroupBox* group = AddGroup(kGroupBox, Utf8("选项"));
    auto* box = new QVBoxLayout(group);
    const char* texts[] = {"垂直轴", "水平轴", "原点"};
    for (int k = 0; k < 3; ++k) {
        QRadioButton* radio = AddRadio(kFirstRadio + k, Utf8(texts[k]));
        box->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this] { SwitchAxis(); });
    }
    GetDlgItem(kFirstRadio + 2)->setVisible(false);
    auto* own = new QVBoxLayout;
    own->addWidget(group);
    FinishLayout(own);
    MirrorPreview(0);
}

BOOL CDlgTransfer_Mirror::OnInitDialog() {
    CDlgTransferBase::OnInitDialog();
    SetWindowText(GetLangText(387));
    SetLangText(kGroupBox, 388);
    SetLangText(kFirstRadio + 1, 389);
    SetLangText(kFirstRadio, 390);
    SetCommonTexts();
    return TRUE;
}

void CDlgTransfer_Mirror::DoDataExchange(CDataExchange& dx) {
    CDlgTransferBase::DoDataExchange(dx);
    ExchangeRadio(dx, 3, m_iMirrorAxis);
}

void CDlgTransfer_Mirror::SwitchAxis() {
    const int previous = m_iMirrorAxis;
    UpdateData(TRUE);
    if (previous == m_iMirrorAxis) {
        return;
    }
    // The axis code that carries the copies from one choice to the other: the two mirrors
    // together, less the one both share.
    static constexpr int kCode[3][3] = {{-1, 2, 1}, {2, -1, 0}, {1, 0, -1}};
    MirrorPreview(kCode[previous][m_iMirrorAxis]);
}

void CDlgTransfer_Mirror::MirrorPreview(int axis) {
    m_doc.MirrorTransformPreview(axis);
}

// --- Offset --------------------------------------------------------------------------------------

CDlgTransfer_offset::CDlgTransfer_offset(CRuviRIDoc& doc, QWidget* parent)
    : CDlgTransferBase(kTemplate, doc, parent) {
    auto* own = new QGridLayout;
    QRadioButton* right = AddRadio(kFirstRadio, Utf8("右偏置"));
    QRadioButton* left = AddRadio(kFirstRadio + 1, Utf8("左偏置"));
    own->addWidget(right, 0, 0, 1, 3);
    own->addWidget(left, 1, 0, 1, 3);
    own->addWidget(AddLabel(1952, Utf8("偏置距离")), 2, 0);
    own->addWidget(AddEdit(kAngleEdit), 2, 1);
    own->addWidget(UnitLabel(this, "mminch"), 2, 2);
    SetFieldLabel(kAngleEdit, 1952);
    // An offset beyond a table's size leaves nothing to cut.
    SetFieldRange(kAngleEdit, ruviri::kTableLength, "offset", FieldUnit::Length);
    FinishLayout(own);
    for (QRadioButton* radio : {right, left}) {
        connect(radio, &QRadioButton::clicked, this, [this] { OffsetPreview(); });
    }
    OnKillFocus(kAngleEdit, [this] { OffsetPreview(); });
}

BOOL CDlgTransfer_offset::OnInitDialog() {
    CDlgTransferBase::OnInitDialog();
    SetWindowText(GetLangText(397));
    SetLangText(kFirstRadio, 398);
    SetLangText(kFirstRadio + 1, 399);
    SetLangText(1952, 400);
    SetCommonTexts();
    UpdateUnitLabels();
    return TRUE;
}

void CDlgTransfer_offset::DoDataExchange(CDataExchange& dx) {
    CDlgTransferBase::DoDataExchange(dx);
    ExchangeRadio(dx, 2, m_iOffsetSide);
    DDX_Text(dx, kAngleEdit, m_dOffsetDist);
}

void CDlgTransfer_offset::OffsetPreview() {
    auto signedDistance = [this] {
        return m_iOffsetSide == 1 ? std::fabs(m_dOffsetDist) : -std::fabs(m_dOffsetDist);
    };
    const double old = signedDistance();
    if (!UpdateData(TRUE)) {
        return;
    }
    const double change = UnitToMm(signedDistance()) - UnitToMm(old);
    if (change != 0.0) {
        m_doc.OffsetTransformPreview(change);
    }
}

// --- The runner ----------------------------------------------------------------------------------

namespace ruviri {

void InstallTransformDialogs() {
    SetTransformDialogRunner([](CRuviRIDoc& doc, TransformDialogKind kind, TransformDialogValues& values) {
        QWidget* parent = QApplication::activeWindow();
        switch (kind) {
            case TransformDialogKind::Move: {
                CDlgTransfer_Move dialog(doc, parent);
                const int result = dialog.DoModal();
                values.moveX = dialog.m_dMoveX;
                values.moveY = dialog.m_dMoveY;
                return result;
            }
            case TransformDialogKind::Rotate: {
                CDlgTransfer_Rotate dialog(doc, parent);
                const int result = dialog.DoModal();
                values.angle = dialog.m_dRotateAngle;
                return result;
            }
            case TransformDialogKind::Mirror: {
                CDlgTransfer_Mirror dialog(doc, parent);
                const int result = dialog.DoModal();
                values.mirrorAxis = dialog.m_iMirrorAxis;
                return result;
            }
            case TransformDialogKind::Offset: {
                CDlgTransfer_offset dialog(doc, parent);
                const int result = dialog.DoModal();
                values.offsetSide = dialog.m_iOffsetSide;
                values.offsetDistance = dialog.m_dOffsetDist;
                return result;
            }
        }
        return static_cast<int>(IDCANCEL);
    });
}

}  // namespace ruviri
