#include "dialogs/settings/DlgHeightMap.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/LangTable.h"
#include "controls/PortCombo.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kTextCaption = 572;
constexpr int kGroupBox = 1859;
constexpr int kListLabel = 1864;
// The column labels over origin, count, size and step.
constexpr int kOriginLabel = 1860;
constexpr int kCountLabel = 1861;
constexpr int kSizeLabel = 1863;
constexpr int kStepLabel = 1951;
const QColor kListBackground(200, 200, 200);
const QColor kListText(10, 10, 255);
const QColor kRowNumberBackground(87, 155, 164);

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A number cell of the list; a text that is no number reads as 0.
double CellNumber(const QTableWidgetItem* item) {
    if (item == nullptr)
        return 0.0;
    double value = 0.0;
    return CSettingsDialog::ParseDouble(item->text().trimmed(), value) ? value : 0.0;
}

std::vector<std::vector<double>> Zeros(int countX, int countY) {
    return std::vector<std::vector<double>>(
        static_cast<size_t>(std::max(countX, 0)),
        std::vector<double>(static_cast<size_t>(std::max(countY, 0)), 0.0));
}

}  // namespace

CDlgHeightMap::CDlgHeightMap(QWidget* parent, CNewMotionCard* card, CHeightMap* wholeTable,
                             CHeightMap* temporary)
    : CSettingsDialog(kTemplate, parent),
      m_pCard(card),
      m_pMaps{wholeTable != nullptr ? wholeTable : g_pHeightMap[0],
              temporary != nullptr ? temporary : g_pHeightMap[1]} {
    setWindowTitle(QStringLiteral("HeightMap"));
    auto* layout = new QVBoxLayout(this);
    auto* group = AddGroup(kGroupBox, QStringLiteral("HeightMap"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(AddCheck(kUseMapCheck, Utf8("Use")), 0, 0);
    grid->addWidget(AddCheck(kShowMapCheck, Utf8("Show")), 0, 1);
    grid->addWidget(AddCheck(kTemporaryMapCheck, Utf8("Switch")), 0, 2);
    grid->addWidget(AddCheck(kTouchModeCheck, Utf8("Touch")), 1, 0);
    QComboBox* port = AddCombo(kProbeInputCombo);
    FillPortCombo(port);
    grid->addWidget(port, 1, 1);
    grid->addWidget(AddLabel(kOriginLabel, Utf8("Origin")), 2, 1);
    grid->addWidget(AddLabel(kCountLabel, Utf8("Count")), 2, 2);
    grid->addWidget(AddLabel(kSizeLabel, Utf8("Size")), 2, 3);
    grid->addWidget(AddLabel(kStepLabel, Utf8("Step")), 2, 4);
    const struct {
        const char* axis;
        int origin, count, size, step;
    } rows[] = {{"X", kOriginXEdit, kCountXEdit, kSizeXEdit, kStepXEdit},
                {"Y", kOriginYEdit, kCountYEdit, kSizeYEdit, kStepYEdit}};
    int row = 3;
    for (const auto& each : rows) {
        grid->addWidget(new QLabel(Utf8(each.axis), group), row, 0);
        int column = 1;
        for (int id : {each.origin, each.count, each.size, each.step}) {
            grid->addWidget(AddEdit(id), row, column++);
        }
        SetFieldLabel(each.origin, kOriginLabel);
        SetFieldLabel(each.count, kCountLabel);
        SetFieldLabel(each.size, kSizeLabel);
        SetFieldLabel(each.step, kStepLabel);
        ++row;
    }
    grid->addWidget(AddLabel(-1, Utf8("mminch")), 3, 5);
    grid->addWidget(AddLabel(-1, Utf8("mminch")), 4, 5);
    layout->addWidget(group);
    layout->addWidget(AddLabel(kListLabel, Utf8("z Coordinate")));
    m_pList = new QTableWidget(this);
    m_pList->setObjectName(QString::number(kHeightList));
    m_pList->setShowGrid(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->verticalHeader()->setVisible(false);
    m_pList->setMinimumSize(420, 200);
    QPalette palette = m_pList->palette();
    palette.setColor(QPalette::Window, kListBackground);
    palette.setColor(QPalette::Text, kListText);
    palette.setColor(QPalette::Base, Qt::white);
    m_pList->setPalette(palette);
    layout->addWidget(m_pList, 1);
    auto* buttons = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
        void (CDlgHeightMap::*handler)();
    } actions[] = {{kApplyButton, "Apply", &CDlgHeightMap::OnApply},
                   {kTakeListButton, "Take", &CDlgHeightMap::OnTakeList},
                   {kRefreshButton, "Refresh", &CDlgHeightMap::OnRefresh},
                   {kStartButton, "Start", &CDlgHeightMap::OnStartProbing},
                   {kStopButton, "Stop", &CDlgHeightMap::OnStopProbing}};
    for (const auto& action : actions) {
        QPushButton* button = AddButton(action.id, Utf8(action.text));
        connect(button, &QPushButton::clicked, this,
                [this, handler = action.handler] { (this->*handler)(); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    buttons->addWidget(AddOkButton(Utf8("OK")));
    layout->addLayout(buttons);
    connect(qobject_cast<QCheckBox*>(GetDlgItem(kTemporaryMapCheck)), &QCheckBox::clicked, this,
            [this] { OnSwitchMap(); });
    connect(qobject_cast<QCheckBox*>(GetDlgItem(kTouchModeCheck)), &QCheckBox::toggled, this,
            [this](bool on) { ShowItem(kProbeInputCombo, on); });
}

CHeightMap* CDlgHeightMap::MapOf(bool temporary) const {
    return m_pMaps[temporary ? 1 : 0];
}

CHeightMap* CDlgHeightMap::ChosenMap() const {
    return MapOf(m_bTemporaryMap != 0);
}

BOOL CDlgHeightMap::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(kTextCaption));
    SetLangText(kGroupBox, 573);
    SetLangText(kUseMapCheck, 574);
    SetLangText(kShowMapCheck, 575);
    SetLangText(kTemporaryMapCheck, 576);
    SetLangText(kTouchModeCheck, 1585);
    SetLangText(kOriginLabel, 577);
    SetLangText(kCountLabel, 578);
    SetLangText(kSizeLabel, 580);
    SetLangText(kStepLabel, 581);
    SetLangText(kListLabel, 587);
    SetLangText(kApplyButton, 261);
    SetLangText(kTakeListButton, 584);
    SetLangText(kRefreshButton, 585);
    SetLangText(kStartButton, 582);
    SetLangText(kStopButton, 583);
    SetLangText(IDOK, 586);
    UpdateUnitLabels();
    SetApplicationIcon();
    EnableItem(kOriginXEdit, false);
    EnableItem(kOriginYEdit, false);
    EnableItem(kStepXEdit, false);
    EnableItem(kStepYEdit, false);
    LoadFromMap(false);
    return TRUE;
}

void CDlgHeightMap::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kOriginXEdit, m_dOriginX);
    DDX_Text(dx, kOriginYEdit, m_dOriginY);
    DDX_Text(dx, kCountXEdit, m_iCountX);
    DDX_Text(dx, kCountYEdit, m_iCountY);
    DDX_Text(dx, kStepXEdit, m_dStepX);
    DDX_Text(dx, kStepYEdit, m_dStepY);
    DDX_Text(dx, kSizeXEdit, m_dSizeX);
    DDX_Text(dx, kSizeYEdit, m_dSizeY);
    DDX_Check(dx, kUseMapCheck, m_bUseMap);
    DDX_Check(dx, kShowMapCheck, m_bShowMap);
    DDX_Check(dx, kTemporaryMapCheck, m_bTemporaryMap);
    DDX_Check(dx, kTouchModeCheck, m_bTouchMode);
    auto* port = qobject_cast<QComboBox*>(GetDlgItem(kProbeInputCombo));
    if (dx.Failed() || port == nullptr)
        return;
    if (dx.m_bSaveAndValidate)
        m_iProbeInput = SelectedPort(port);
    else
        SelectPort(port, m_iProbeInput);
}

void CDlgHeightMap::LoadFromMap(bool switching) {
    CHeightMap* whole = m_pMaps[0];
    if (whole != nullptr) {
        const CHeightMapPara& flags = whole->m_Para;
        m_bUseMap = flags.m_bStartHeightMap;
        m_bShowMap = flags.m_bDisplayHeightMap;
        if (!switching)
            m_bTemporaryMap = flags.m_bStartTemporaryHeightMap;
        m_bTouchMode = flags.m_bHeightMapMeasureMode;
        m_iProbeInput = flags.m_comboPort4HeightMode;
    }
    if (!switching)
        ShowItem(kProbeInputCombo, m_bTouchMode != 0);
    EnableItem(kSizeXEdit, m_bTemporaryMap != 0);
    EnableItem(kSizeYEdit, m_bTemporaryMap != 0);
    if (CHeightMap* map = ChosenMap()) {
        m_dOriginX = MmToUnit(map->m_Para.m_StartXPos);
        m_dOriginY = MmToUnit(map->m_Para.m_StartYPos);
        m_iCountX = map->GetCountX();
        m_iCountY = map->GetCountY();
        if (m_bTemporaryMap != 0 || m_pCard == nullptr) {
            m_dSizeX = MmToUnit(map->m_Para.m_dSizeX);
            m_dSizeY = MmToUnit(map->m_Para.m_dSizeY);
        } else {
            // The whole-table map always spans the table.
            m_dSizeX = MmToUnit(m_pCard->m_Para.m_dTableSizeX);
            m_dSizeY = MmToUnit(m_pCard->m_Para.m_dTableSizeY);
        }
        m_dStepX = MmToUnit(map->GetStepX());
        m_dStepY = MmToUnit(map->GetStepY());
    }
    UpdateData(FALSE);
    BuildList(switching, true);
}

void CDlgHeightMap::BuildList(bool newGrid, bool newColumns) {
    if (newColumns || newGrid) {
        m_pList->setColumnCount(0);
        m_pList->setColumnCount(1 + std::max(m_iCountX, 0));
        QStringList titles{QStringLiteral("#")};
        for (int i = 0; i < m_iCountX; ++i)
            titles << QString::asprintf("%d", i + 1);
        m_pList->setHorizontalHeaderLabels(titles);
        m_pList->setColumnWidth(0, 35);
        for (int i = 1; i <= m_iCountX; ++i)
            m_pList->setColumnWidth(i, 45);
    }
    m_dHeights = Zeros(m_iCountX, m_iCountY);
    const CHeightMap* map = ChosenMap();
    if (!newGrid && map != nullptr) {
        const auto& stored = map->m_Para.m_dHeights;
        if (static_cast<int>(stored.size()) == m_iCountX && !stored.empty() &&
            static_cast<int>(stored.front().size()) == m_iCountY) {
            // Rows of another length than the first would be read past their end.
            bool even = true;
            for (const auto& row : stored)
                even = even && row.size() == stored.front().size();
            if (even)
                m_dHeights = stored;
        }
    }
    FillRows();
}

void CDlgHeightMap::FillRows() {
    const int countX = static_cast<int>(m_dHeights.size());
    const int countY = countX > 0 ? static_cast<int>(m_dHeights.front().size()) : 0;
    m_pList->setRowCount(0);
    m_pList->setRowCount(countY);
    // The top row shows the highest Y index, as the table lies under the view.
    for (int r = 0; r < countY; ++r) {
        auto* number = new QTableWidgetItem(QString::asprintf("%d", r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setBackground(kRowNumberBackground);
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        m_pList->setItem(r, 0, number);
        for (int c = 0; c < countX && c + 1 < m_pList->columnCount(); ++c) {
            auto* cell =
                new QTableWidgetItem(QString::asprintf("%.3f", MmToUnit(m_dHeights[c][countY - 1 - r])));
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setBackground(Qt::white);
            m_pList->setItem(r, c + 1, cell);
        }
    }
    // The columns are 45 pixels wide, or wider where a height would be cut off.
    for (int c = 1; c < m_pList->columnCount(); ++c) {
        m_pList->resizeColumnToContents(c);
        m_pList->setColumnWidth(c, std::max(45, m_pList->columnWidth(c)));
    }
}

bool CDlgHeightMap::CountsValid() {
    for (int id : {kCountXEdit, kCountYEdit}) {
        const int count = id == kCountXEdit ? m_iCountX : m_iCountY;
        // Above the most, the grid and its list would take more memory than the machine has.
        if (count < 2 || count > kMostCount) {
            ReportBadValue(id, QString::fromUtf8(GetLangText(kTextCountTooSmall).GetString()));
            return false;
        }
    }
    return true;
}

bool CDlgHeightMap::RefusedWhileProbing() {
    if (g_bHeightMapChecking == 0)
        return false;
    AfxMessageBox(GetLangText(kTextProbing), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void CDlgHeightMap::WriteFlags() {
    if (CHeightMap* whole = m_pMaps[0]) {
        CHeightMapPara& flags = whole->m_Para;
        flags.m_bStartHeightMap = m_bUseMap;
        flags.m_bDisplayHeightMap = m_bShowMap;
        flags.m_bStartTemporaryHeightMap = m_bTemporaryMap;
        flags.m_bHeightMapMeasureMode = m_bTouchMode;
        flags.m_comboPort4HeightMode = m_iProbeInput;
    }
}

void CDlgHeightMap::WriteGridValues(CHeightMap* map) const {
    if (map == nullptr)
        return;
    map->m_Para.m_ixCount = m_iCountX;
    map->m_Para.m_iyCount = m_iCountY;
    map->m_Para.m_dSizeX = UnitToMm(m_dSizeX);
    map->m_Para.m_dSizeY = UnitToMm(m_dSizeY);
    map->m_Para.m_StartXPos = UnitToMm(m_dOriginX);
    map->m_Para.m_StartYPos = UnitToMm(m_dOriginY);
}

bool CDlgHeightMap::BuildGridPoints(CHeightMap* map) {
    if (!UpdateData(TRUE) || !CountsValid() || map == nullptr)
        return false;
    map->Resize(m_iCountX, m_iCountY);
    map->SetStep(UnitToMm(m_dStepX), UnitToMm(m_dStepY));
    const double originX = UnitToMm(m_dOriginX);
    const double originY = UnitToMm(m_dOriginY);
    for (int i = 0; i < m_iCountX; ++i) {
        for (int j = 0; j < m_iCountY; ++j) {
            // Counts typed but not applied yet have no heights: those points start at 0.
            const double z =
                i < static_cast<int>(m_dHeights.size()) && j < static_cast<int>(m_dHeights[i].size())
                    ? m_dHeights[i][j]
                    : 0.0;
            map->SetPoint(i, j,
                          CPoint3D(originX + i * UnitToMm(m_dStepX), originY + j * UnitToMm(m_dStepY), z));
        }
    }
    map->m_Para.m_StartXPos = originX;
    map->m_Para.m_StartYPos = originY;
    return true;
}

void CDlgHeightMap::OnApply() {
    if (RefusedWhileProbing())
        return;
    const int oldX = m_iCountX;
    const int oldY = m_iCountY;
    if (!UpdateData(TRUE) || !CountsValid())
        return;
    m_dStepX = m_dSizeX / (m_iCountX - 1);
    m_dStepY = m_dSizeY / (m_iCountY - 1);
    WriteFlags();
    CHeightMap* map = ChosenMap();
    WriteGridValues(map);
    if (m_iCountX != oldX || m_iCountY != oldY) {
        if (map != nullptr)
            map->Resize(m_iCountX, m_iCountY);
        BuildList(true, true);
    } else {
        BuildList(false, false);
    }
    UpdateData(FALSE);
    BuildGridPoints(map);
    UpdateData(FALSE);
}

void CDlgHeightMap::OnTakeList() {
    if (!UpdateData(TRUE))
        return;
    // The list may show other counts than the edits hold until Apply: its own rows and columns
    // decide.
    const int countY = m_pList->rowCount();
    const int countX = std::max(m_pList->columnCount() - 1, 0);
    m_dHeights = Zeros(countX, countY);
    for (int q = 0; q < countY; ++q)
        for (int r = 0; r < countX; ++r)
            m_dHeights[r][countY - 1 - q] = UnitToMm(CellNumber(m_pList->item(q, r + 1)));
}

void CDlgHeightMap::OnRefresh() {
    if (RefusedWhileProbing() || !UpdateData(TRUE))
        return;
    const CHeightMap* map = ChosenMap();
    if (map == nullptr)
        return;
    const int countX = map->GetCountX();
    const int countY = map->GetCountY();
    const bool newColumns = countX + 1 != m_pList->columnCount();
    m_iCountX = countX;
    m_iCountY = countY;
    m_dHeights = Zeros(countX, countY);
    for (int i = 0; i < countX; ++i)
        for (int j = 0; j < countY; ++j)
            m_dHeights[i][j] = map->GetPoint(i, j).m_dZ;
    if (newColumns) {
        const auto heights = m_dHeights;
        BuildList(true, true);
        m_dHeights = heights;
    }
    FillRows();
    UpdateData(FALSE);
    const bool temporary = m_pMaps[0] != nullptr && m_pMaps[0]->m_Para.m_bStartTemporaryHeightMap != 0;
    BuildGridPoints(MapOf(temporary));
}

void CDlgHeightMap::OnStartProbing() {
    if (g_bHeightMapChecking != 0) {
        // The box can carry no caption here: its text names what is going on.
        AfxMessageBox("Checking", MB_OK);
        return;
    }
    if (m_pCard == nullptr || !UpdateData(TRUE) || !CountsValid())
        return;
    m_pCard->UpdatePositions();
    if (m_bTemporaryMap != 0) {
        m_dOriginX = MmToUnit(g_ptMachinePos.m_dX);
        m_dOriginY = MmToUnit(g_ptMachinePos.m_dY);
    } else {
        m_dOriginX = 0.0;
        m_dOriginY = 0.0;
    }
    UpdateData(FALSE);
    // The run reads which map to probe and how from the whole-table map's flags.
    WriteFlags();
    if (!BuildGridPoints(ChosenMap()))
        return;
    g_bHeightMapChecking = 1;
    CNewMotionCard* card = m_pCard;
    card->StartWorker([card] { card->ProbeHeightMap(); });
}

void CDlgHeightMap::OnStopProbing() {
    if (m_pCard != nullptr)
        m_pCard->m_bAbortHeightMap = 1;
}

void CDlgHeightMap::OnSwitchMap() {
    if (!UpdateData(TRUE))
        return;
    LoadFromMap(true);
}

void CDlgHeightMap::OnOK() {
    if (RefusedWhileProbing() || !UpdateData(TRUE))
        return;
    WriteFlags();
    CHeightMap* map = ChosenMap();
    if (!BuildGridPoints(map))
        return;
    WriteGridValues(map);
    // Each map's save refreshes its stored heights from its points first; a failed write has
    // been shown and logged, and the dialog stays open so that nothing measured is lost.
    bool saved = true;
    if (m_pMaps[0] != nullptr)
        saved = m_pMaps[0]->SaveFile(true) && saved;
    if (m_pMaps[1] != nullptr)
        saved = m_pMaps[1]->SaveFile(false) && saved;
    if (saved)
        accept();
}

int RunHeightMapDialog(QWidget* parent, CNewMotionCard* card) {
    CDlgHeightMap dialog(parent, card);
    QPointer<CDlgHeightMap> alive(&dialog);
    void* notify = &dialog;
    for (CHeightMap* map : g_pHeightMap)
        if (map != nullptr)
            map->SetNotifyWindow(notify);
    // The run's last refresh comes from its worker: queued to this thread, and carried out only
    // while the dialog is still the maps' notify window, so the worker never waits on a window.
    ruviri::WindowCommandHook previous =
        ruviri::SetWindowCommandHook([alive, notify](void* window, int command) {
            if (window != notify || command != CDlgHeightMap::kRefreshButton)
                return;
            QMetaObject::invokeMethod(
                qApp,
                [alive, notify] {
                    if (alive.isNull() || g_pHeightMap[0] == nullptr ||
                        g_pHeightMap[0]->GetNotifyWindow() != notify)
                        return;
                    alive->OnRefresh();
                },
                Qt::QueuedConnection);
        });
    const int result = dialog.DoModal();
    for (CHeightMap* map : g_pHeightMap)
        if (map != nullptr && map->GetNotifyWindow() == notify)
            map->SetNotifyWindow(nullptr);
    ruviri::SetWindowCommandHook(std::move(previous));
    return result;
}
