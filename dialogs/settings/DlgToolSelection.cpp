/*
 * Shows one cutter list as icons with photos and lets the operator add, delete and edit its
 * entries. Mouse releases on the list reach the click handlers through an event filter; a left
 * click shows an entry, a right click opens the menu. Edit turns on a mode that locks the
 * selection, OK and Cancel until Save ends it. Changes go straight into the caller's list, and OK
 * then writes the card's lists to file. Photos are separate PNG files, found by list type and row.
 */
#include "dialogs/settings/DlgToolSelection.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "base/LangTable.h"
#include "base/ProgramFolder.h"
#include "controls/Resources.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kRouterType = 7;
const QSize kPhotoSize(50, 100);
// A cutter's height lies within the head's travel either way; a router bit's radius above 0.
constexpr ruviri::FieldRange kToolHeightRange = ruviri::kDepth;
constexpr ruviri::FieldRange kToolRadiusRange{0.0, ruviri::kMaxHeadTravel, true, 3.175};

QString ToQ(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

}  // namespace

CDlgToolSelection::CDlgToolSelection(CCutterInfoList* list, QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pArray(list), m_pCard(card) {
    auto* layout = new QGridLayout(this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(ControlName(1592));
    m_pList->setViewMode(QListView::IconMode);
    m_pList->setIconSize(kPhotoSize);
    m_pList->setMovement(QListView::Static);
    m_pList->setResizeMode(QListView::Adjust);
    m_pList->setMinimumSize(420, 260);
    // The filter sits on the viewport because that is where a list view receives its mouse events,
    // not on the list widget itself.
    m_pList->viewport()->installEventFilter(this);
    layout->addWidget(m_pList, 0, 0, 1, 4);

    layout->addWidget(AddLabel(1861, "Type"), 1, 0);
    QLineEdit* type = AddEdit(1953);
    type->setEnabled(false);
    layout->addWidget(type, 1, 1);
    layout->addWidget(AddLabel(1859, "Name"), 2, 0);
    layout->addWidget(AddEdit(1955), 2, 1);
    layout->addWidget(AddLabel(1860, "Height"), 3, 0);
    layout->addWidget(AddEdit(1954), 3, 1);
    layout->addWidget(AddLabel(-1, "mminch"), 3, 2);
    SetFieldLabel(1954, 1860);

    QPushButton* import = AddButton(1382, "Import");
    connect(import, &QPushButton::clicked, this, [this] { OnImportPicture(); });
    layout->addWidget(import, 2, 3);
    QPushButton* save = AddButton(1711, "Save");
    connect(save, &QPushButton::clicked, this, [this] { OnSavePicture(); });
    layout->addWidget(save, 3, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton("OK"));
    buttons->addWidget(AddCancelButton("Cancel"));
    layout->addLayout(buttons, 4, 0, 1, 4);

    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(ControlName(513));
    const std::pair<int, void (CDlgToolSelection::*)()> commands[] = {
        {kCommandEdit, &CDlgToolSelection::OnToolEdit},
        {kCommandDelete, &CDlgToolSelection::OnToolDelete},
        {kCommandAdd, &CDlgToolSelection::OnToolAdd},
    };
    for (const auto& [command, handler] : commands) {
        QAction* action = m_pMenu->addAction(QString::number(command));
        action->setObjectName(ControlName(command));
        // The handler is copied into the lambda because the commands array is gone once the
        // constructor returns.
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    }
    SetEditing(false);
}

// The first entry speaks for the whole list. The card's lists are matched by address, so an empty
// list that is merely a copy of one of them gives -1, as does an empty list without a card.
int CDlgToolSelection::ListType() const {
    if (m_pArray != nullptr && m_pArray->GetSize() > 0) {
        return m_pArray->GetAt(0).m_dToolIndex;
    }
    // An empty list: its place among the card object's lists gives its type.
    if (m_pCard != nullptr) {
        for (int type = 0; type < kCutterListCount; ++type) {
            if (&m_pCard->m_arrCutterInfo[type] == m_pArray) {
                return type;
            }
        }
    }
    return -1;
}

// Returns a reference, so the same call reads the size in ShowEntry and writes it in
// OnSavePicture. The type of the list decides the member, not the entry passed in: the radius for
// type 7, the height for the others.
double& CDlgToolSelection::EntrySize(CutterInfo& entry) const {
    return ListType() == kRouterType ? entry.m_dToolRadius : entry.m_dToolHeight;
}

CString CDlgToolSelection::PhotoFolder() {
    return CString((ruviri::ProgramFolder() + "/Files/ToolPhotos").c_str());
}

// The position is the row in the list, not something stored in the entry, so renaming a tool keeps
// its photo. Type 0 with row 12 gives 0__12.png.
CString CDlgToolSelection::PhotoFilePath(int position) const {
    CString name;
    // The name holds two underscores (7__0.png): older installations named their photos so.
    name.Format("%d_", ListType());
    CString tail;
    tail.Format("_%d.png", position);
    return PhotoFolder() + "/" + name + tail;
}

BOOL CDlgToolSelection::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(379));
    SetLangText(1859, 380);
    SetLangText(1861, 381);
    SetLangText(1860, ListType() == kRouterType ? 598 : 382);
    if (ListType() == kRouterType)
        SetFieldRange(1954, kToolRadiusRange, "m_dToolRadius", FieldUnit::Length);
    else
        SetFieldRange(1954, kToolHeightRange, "m_dToolHeight", FieldUnit::Length);
    SetLangText(1382, 383);
    SetLangText(1711, 154);
    SetLangText(IDOK, 362);
    SetLangText(IDCANCEL, 365);
    const QList<QAction*> actions = m_pMenu->actions();
    const int menuTexts[] = {384, 385, 386};
    // The texts follow the order in which the constructor added the actions: edit, delete, add.
    for (int i = 0; i < 3 && i < actions.size(); ++i) {
        actions[i]->setText(ToQ(GetLangText(menuTexts[i])));
    }
    UpdateUnitLabels();
    if (m_pArray == nullptr || m_pArray->GetSize() == 0) {
        return TRUE;
    }
    m_strTypeText = "#";
    switch (ListType()) {
        case 0:
            m_strTypeText += GetLangText(136);
            break;
        case 2:
            m_strTypeText += GetLangText(138);
            break;
        case 5:
            m_strTypeText += GetLangText(141);
            break;
        case 6:
            m_strTypeText += GetLangText(142);
            break;
        case 7:
            m_strTypeText += GetLangText(143);
            break;
        case 11:
            m_strTypeText += GetLangText(1129);
            break;
        case 12:
            m_strTypeText += GetLangText(1030);
            break;
        default:
            break;
    }
    FillToolList(m_iSelIndex);
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDlgToolSelection::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1953, m_strTypeText);
    DDX_Text(dx, 1955, m_strName);
    DDX_Text(dx, 1954, m_dSize);
}

// Fills the exchange members only; the caller has to run UpdateData(FALSE) to show them. The index
// must be valid. Entries hold millimetres and m_dSize the display unit, which OnSavePicture
// converts back.
void CDlgToolSelection::ShowEntry(int index) {
    CutterInfo& entry = m_pArray->ElementAt(index);
    m_strName = entry.m_strName;
    m_dSize = MmToUnit(EntrySize(entry));
}

// Rebuilds the whole list from the entries and the photo files, then selects a row. An index out
// of range falls back to row 0: with 3 entries, index 2 stays and index 3 becomes 0.
void CDlgToolSelection::FillToolList(int index) {
    const int count = m_pArray != nullptr ? static_cast<int>(m_pArray->GetSize()) : 0;
    m_iContextIndex = index < 0 || index >= count ? 0 : index;
    if (count > 0) {
        ShowEntry(m_iContextIndex);
    }
    m_pList->clear();
    const QIcon stock = LoadIconResource(ListType() == kRouterType ? kRouterIcon : kToolIcon);
    for (int i = 0; i < count; ++i) {
        const QString path = ToQ(PhotoFilePath(i));
        QPixmap photo(path);
        QIcon icon = stock;
        QString shown;
        if (!photo.isNull()) {
            QPixmap scaled = photo.scaled(kPhotoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // White shows as transparent.
            scaled.setMask(scaled.createMaskFromColor(Qt::white));
            icon = QIcon(scaled);
            shown = path;
        }
        // Passing the list as parent appends the item and makes the list its owner, which is why
        // clear() above also deletes the old items.
        auto* item = new QListWidgetItem(icon, ToQ(m_pArray->GetAt(i).m_strName), m_pList);
        item->setData(Qt::UserRole, shown);
    }
    if (count > 0) {
        m_pList->setCurrentRow(m_iContextIndex);
        m_pList->item(m_iContextIndex)->setSelected(true);
    }
    UpdateData(FALSE);
}

bool CDlgToolSelection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pList->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release over blank space gives an invalid model index, whose row is -1.
        const int index = m_pList->indexAt(mouse->position().toPoint()).row();
        if (mouse->button() == Qt::LeftButton) {
            OnItemClicked(index);
        } else if (mouse->button() == Qt::RightButton) {
            OnItemRightClicked(index);
        }
    }
    return CSettingsDialog::eventFilter(watched, event);
}

void CDlgToolSelection::OnItemClicked(int index) {
    if (m_bEditing) {
        return;
    }
    // Takes -1 after a click on blank space, while m_iSelIndex keeps the last entry that was
    // left-clicked.
    m_iContextIndex = index;
    if (index >= 0 && m_pArray != nullptr && index < m_pArray->GetSize()) {
        ShowEntry(index);
        UpdateData(FALSE);
        m_iSelIndex = index;
    }
}

// The menu opens over blank space too: with row -1, Edit and Delete return at once and Add still
// works.
void CDlgToolSelection::OnItemRightClicked(int index) {
    if (m_bEditing) {
        return;
    }
    m_iContextIndex = index;
    m_pMenu->popup(QCursor::pos());
}

// The two groups are always opposite: the fields, Import and Save work during an edit, OK and
// Cancel outside it. The flag also stops the click handlers, which keeps m_iContextIndex on the
// edited row until Save.
void CDlgToolSelection::SetEditing(bool editing) {
    m_bEditing = editing;
    for (int id : {1955, 1954, 1382, 1711}) {
        EnableItem(id, editing);
    }
    EnableItem(IDOK, !editing);
    EnableItem(IDCANCEL, !editing);
}

void CDlgToolSelection::OnToolEdit() {
    if (m_pArray == nullptr || m_iContextIndex < 0 || m_iContextIndex >= m_pArray->GetSize()) {
        return;
    }
    SetEditing(true);
    // Forgets a picture chosen in an earlier edit, which Save would otherwise write as this tool's
    // photo.
    m_strPhotoPath.Empty();
}

void CDlgToolSelection::OnToolDelete() {
    if (m_pArray == nullptr || m_iContextIndex < 0 || m_iContextIndex >= m_pArray->GetSize()) {
        return;
    }
    if (m_pArray->GetSize() > 1) {
        m_pArray->RemoveAt(m_iContextIndex);
        FillToolList(0);
    } else {
        AfxMessageBox(GetLangText(kTextLastEntry));
    }
}

void CDlgToolSelection::OnToolAdd() {
    if (m_bEditing || m_pArray == nullptr) {
        return;
    }
    CutterInfo entry;
    // The type has to be set before Add: in an empty list this entry becomes the first one, from
    // which ListType then reads the type.
    entry.m_dToolIndex = ListType();
    m_pArray->Add(entry);
    FillToolList(static_cast<int>(m_pArray->GetSize()) - 1);
}

void CDlgToolSelection::OnImportPicture() {
    if (!m_bEditing) {
        return;
    }
    QFileDialog dialog(this, kPictureTitle);
    dialog.setObjectName("PictureChooser");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(QString(kPictureFilter).split(";;"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    // Only the path is kept here; the picture is read and written to the photo folder when Save
    // runs. Cancelling the chooser keeps an earlier choice.
    m_strPhotoPath = dialog.selectedFiles().first().toUtf8().constData();
}

void CDlgToolSelection::OnSavePicture() {
    if (!m_bEditing) {
        return;
    }
    if (!UpdateData(TRUE)) {
        return;
    }
    if (m_iContextIndex >= 0 && m_iContextIndex < m_pArray->GetSize()) {
        CutterInfo& entry = m_pArray->ElementAt(m_iContextIndex);
        entry.m_strName = m_strName;
        EntrySize(entry) = UnitToMm(m_dSize);
        if (!m_strPhotoPath.IsEmpty()) {
            // For a file it can't decode, imread returns an empty image, and the photo step is
            // skipped; the name and size above are already stored.
            const cv::Mat image = cv::imread(m_strPhotoPath.GetString(), cv::IMREAD_COLOR);
            if (!image.empty()) {
                std::error_code error;
                const std::filesystem::path folder(PhotoFolder().GetString());
                if (!std::filesystem::is_directory(folder, error)) {
                    std::filesystem::create_directories(folder, error);
                }
                try {
                    cv::imwrite(PhotoFilePath(m_iContextIndex).GetString(), image);
                } catch (const cv::Exception&) {
                    // An unwritable folder leaves the earlier photo, as an unreadable picture does.
                }
            }
        }
    }
    SetEditing(false);
    // Loads the photo files again, so a new picture shows at once, and keeps the edited row
    // selected.
    FillToolList(m_iContextIndex);
}

void CDlgToolSelection::OnOK() {
    if (m_bEditing) {
        return;
    }
    if (m_pCard != nullptr) {
        // A failed save was shown: the dialog stays open, so that the operator knows the list
        // file was not written (the lists stay in use).
        ruviri::OperatorSave asked;
        // Writes all the cutter lists of the card, not just the one shown. Without a card, OK
        // closes the dialog and writes no file.
        if (!SaveToolInfoFile(m_pCard->m_arrCutterInfo)) {
            return;
        }
    }
    CSettingsDialog::OnOK();
}

void CDlgToolSelection::OnCancel() {
    // OK and Cancel are disabled while editing; Escape is too.
    if (m_bEditing) {
        return;
    }
    CSettingsDialog::OnCancel();
}

// SetEditing doesn't disable the window's own close button, so closing during an edit is refused
// here, with a message, where OnCancel refuses silently.
void CDlgToolSelection::closeEvent(QCloseEvent* event) {
    if (m_bEditing) {
        AfxMessageBox("Editing!!");
        event->ignore();
        return;
    }
    CSettingsDialog::closeEvent(event);
}
