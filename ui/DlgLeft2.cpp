/*
 * Runs the left pane that lists the files of one root folder in four age groups and opens, imports
 * or deletes them, and that opens a job from a typed or scanned code. Menu, double-click and
 * Delete key work on the tree's selection, while Enter and the open button send the code field
 * through ResolveJobCode. Camera, barcode settings and seal parts are reached through a shared set
 * of hooks that may be empty. A file is stamped with the current time before it is opened or
 * imported, which changes its group at the next fill. The folder's watch rebuilds the tree when
 * the folder changes.
 */
#include "ui/DlgLeft2.h"

#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "controls/TreeCtrlEx.h"
#include "io/import/DrawingImport.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

namespace fs = std::filesystem;

namespace {

// Text numbers of the four group headings, in the order of the top-level items. FillTree uses the
// same positions for its groups, so the two must stay in step.
constexpr int kGroupTexts[4] = {107, 108, 109, 110};
constexpr int kTextBusy = 986;
constexpr int kTextNoCamera = 2421;
constexpr int kTextNoBarcodeSettings = 2422;
constexpr int kTextNoSealParts = 2423;
constexpr int kTextRefusedName = 2424;
constexpr int kTextCodeIsAPath = 2901;

// The four lists differ on purpose of use: a .dwg or .hpg file can be opened but not imported, and
// .hpg, .spl, .ps and .nc files are in neither delete list, so the panel leaves them in the
// folder.
const std::vector<const char*> kOpenExtensions = {".dxf", ".tsk", ".dwg", ".hpg", ".plt", ".spl",
                                                  ".krv", ".eps", ".pdf", ".jpg", ".png", ".bmp",
                                                  ".tif", ".ai",  ".ps",  ".nc"};
const std::vector<const char*> kImportExtensions = {".dxf", ".tsk", ".plt", ".krv", ".eps",
                                                    ".pdf", ".jpg", ".png", ".bmp", ".ai"};
// The menu and the Delete key have lists of their own. A .tsk file goes by the menu but not by the
// key, a .dwg file by the key but not by the menu.
const std::vector<const char*> kMenuDeleteExtensions = {".dxf", ".tsk", ".krv", ".plt", ".pdf", ".eps",
                                                        ".ai",  ".png", ".bmp", ".jpg", ".tif"};
const std::vector<const char*> kKeyDeleteExtensions = {".dwg", ".dxf", ".krv", ".plt", ".pdf", ".eps",
                                                       ".ai",  ".png", ".bmp", ".jpg", ".tif"};

// One set of hooks for the whole program, built at the first call. A hook that was not set is
// empty and has to be tested before it is called.
FileTreeWindows& Windows() {
    static FileTreeWindows windows;
    return windows;
}

// The comparison is exact, so an entry must have the form ItemExtension returns, with the leading
// dot. A name without an extension matches no list.
bool HasExtension(const CString& text, const std::vector<const char*>& extensions) {
    const CString extension = ItemExtension(text);
    if (extension.IsEmpty())
        return false;
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return extension == e; });
}

// The tree's two pictures, 16 x 16: a folder for the groups, a sheet for the files.
QPixmap GroupPicture() {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(150, 110, 20));
    painter.setBrush(QColor(250, 210, 90));
    painter.drawRect(1, 3, 6, 3);
    // Drawn after the tab, whose lower edge it covers: the tab reaches down to y = 6 and the body
    // starts at y = 5.
    painter.drawRect(1, 5, 13, 9);
    return pixmap;
}

QPixmap FilePicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(80, 80, 120));
    painter.setBrush(Qt::white);
    painter.drawPolygon(
        QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
    painter.drawLine(10, 1, 10, 4);
    painter.drawLine(10, 4, 13, 4);
    painter.setPen(QColor(60, 110, 200));
    // Gives three text lines, at y = 7, 9 and 11.
    for (int y = 7; y <= 12; y += 2)
        painter.drawLine(5, y, 11, y);
    return pixmap;
}

// Works through the error code, so a file that is gone or cannot be changed raises no exception
// and the caller simply goes on.
void SetWriteTimeNow(const std::string& path) {
    std::error_code error;
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
}

}  // namespace

// Replaces all hooks at once and hands back the ones before, so that a caller can put them back
// later. A hook left empty in the new set is switched off, even if it was set before.
FileTreeWindows SetFileTreeWindows(FileTreeWindows windows) {
    FileTreeWindows previous = std::move(Windows());
    Windows() = std::move(windows);
    return previous;
}

const FileTreeWindows& GetFileTreeWindows() {
    return Windows();
}

CDlgLeft2::CDlgLeft2(QWidget* parent, CNewMotionCard& card)
    : CLeftPanel(kTemplate, kTemplateSize, PanelLook::VariantB, parent), m_pCard(&card) {
    m_szRootFolder = ruviri::ProgramFolder() + "/Machined Files";

    m_pTree = Place(new CTreeCtrlEx, 1492, {4, 4, 297, 400});
    AddEdit(1709, {4, 410, 150, 14});
    AddButton(1707, "scan", {158, 410, 44, 14});
    AddButton(1708, "open", {206, 410, 44, 14});
    auto* search = AddEdit(1711, {4, 428, 240, 14});
    search->setEnabled(false);
    AddButton(1710, "...", {248, 428, 22, 14});
    AddButton(1489, "...", {274, 428, 22, 14});
    // Hidden and disabled, these buttons take no click until other code shows and enables them.
    // The clicks of 1907 and 1910 are passed on as TraceCommand signals.
    for (int id : {1907, 1910, 2013}) {
        QPushButton* hidden = AddButton(id, "", {4, 446, 60, 14});
        hidden->hide();
        hidden->setEnabled(false);
    }

    m_pMenu = new QMenu(this);
    for (int command : {kCommandOpen, kCommandImport, kCommandDelete}) {
        QAction* action = m_pMenu->addAction(QString());
        // The command number travels in the action's data. Both the handler below and
        // ShowContextMenu tell the actions apart by it, not by text, which changes with the
        // language.
        action->setData(command);
    }
    connect(m_pMenu, &QMenu::triggered, this, [this](QAction* action) {
        switch (action->data().toInt()) {
            case kCommandOpen:
                OnOpenItem();
                break;
            case kCommandImport:
                OnImportItem();
                break;
            case kCommandDelete:
                OnDeleteItems(false);
                break;
            default:
                break;
        }
    });

    connect(Item<QPushButton>(1707), &QPushButton::clicked, this, &CDlgLeft2::OnScan);
    connect(Item<QPushButton>(1708), &QPushButton::clicked, this, &CDlgLeft2::OpenByCode);
    connect(Item<QPushButton>(1710), &QPushButton::clicked, this, &CDlgLeft2::OnChooseSearchFolder);
    connect(Item<QPushButton>(1489), &QPushButton::clicked, this, &CDlgLeft2::OnBarcodeSettings);
    connect(Item<QPushButton>(1907), &QPushButton::clicked, this,
            [this] { emit TraceCommand(kCommandTraceInView); });
    connect(Item<QPushButton>(1910), &QPushButton::clicked, this,
            [this] { emit TraceCommand(kCommandExtractSettings); });
    connect(m_pTree, &CTreeCtrlEx::rClick, this, &CDlgLeft2::ShowContextMenu);
    // A double-click on a file opens it as the menu's Open does (the save question first); on a
    // group it only folds the group.
    connect(m_pTree, &CTreeCtrlEx::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || !index.parent().isValid())
            return;
        // The tree has two levels, so the parent's row names the group and the index's own row the
        // file in it. Row 2 under parent row 1 is the third file of the second group.
        QTreeWidgetItem* group = m_pTree->topLevelItem(index.parent().row());
        QTreeWidgetItem* item = group != nullptr ? group->child(index.row()) : nullptr;
        if (item == nullptr)
            return;
        // OnOpenItem takes its file from the selection, so the clicked item must be selected
        // first.
        m_pTree->SelectItem(item);
        OnOpenItem();
    });
    // findChildren returns only widgets that exist by now, so a control added after this loop
    // would not pass its keys through eventFilter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // OnInitDialog: the pictures, the tree, the search folder and the watcher.
    m_imageList.Create(16, 16, CImageList::ILC_COLOR32 | CImageList::ILC_MASK, 4, 4);
    // The order fixes the picture numbers FillTree asks for: 0 for a group, 1 for a file. Both
    // must be in the list before the first RefreshTree.
    m_imageList.Add(GroupPicture());
    m_imageList.Add(FilePicture());
    m_pTree->setIconSize(QSize(16, 16));
    m_pTree->setHeaderHidden(true);
    QPalette palette = m_pTree->palette();
    palette.setColor(QPalette::Base, Qt::white);
    m_pTree->setPalette(palette);
    RefreshTree();
    m_strSearchFolder = Card().m_Para.m_strOpenFilePath;
    SetDlgItemText(1711, QString::fromUtf8(m_strSearchFolder.GetString()));
    SetTexts();
    ApplyLook();
    StartWatcher();
}

void CDlgLeft2::StartWatcher() {
    // The open command makes the folder with its first copy; made here already, the watch sees
    // that first file too.
    std::error_code error;
    // A folder that exists already is no error here. The test that follows decides, so a failed
    // creation ends in a log line and a panel without a watch.
    fs::create_directories(m_szRootFolder, error);
    if (!fs::is_directory(m_szRootFolder, error)) {
        WriteLog(("error - The folder " + m_szRootFolder + " cannot be watched").c_str());
        return;
    }
    // Notices of the folder arrive on this thread, so a rebuild never meets a tree that the
    // operator is using at that moment, and nothing outlives the panel.
    m_watcher.addPath(QString::fromStdString(m_szRootFolder));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { RefreshTree(); });
}

void CDlgLeft2::SetTexts() {
    SetDlgItemText(1708, LangQ(106));
    SetDlgItemText(1707, LangQ(114));
    // Changes the headings in place, which keeps files, selection and folding. It needs the groups
    // to be there; with an empty tree the loop ends at once.
    QTreeWidgetItem* group = m_pTree->GetRootItem();
    for (int i = 0; i < 4 && group != nullptr; ++i) {
        group->setText(0, LangQ(kGroupTexts[i]));
        group = m_pTree->GetNextItem(group, CTreeCtrlEx::TVGN_NEXT);
    }
    // Texts are matched to actions by position, so kMenuTexts must keep the order in which the
    // constructor added the commands: open, import, delete.
    const QList<QAction*> actions = m_pMenu->actions();
    constexpr int kMenuTexts[3] = {111, 112, 113};
    for (int i = 0; i < 3 && i < actions.size(); ++i)
        actions[i]->setText(LangQ(kMenuTexts[i]));
    SetDlgItemText(1907, LangQ(439));
    SetDlgItemText(1910, LangQ(442));
    SetDlgItemText(2013, "...");
}

// If the folder cannot be found, the tree keeps what it showed last instead of being emptied.
void CDlgLeft2::RefreshTree() {
    std::error_code error;
    if (fs::is_directory(m_szRootFolder, error))
        FillTree(m_szRootFolder);
    QTreeWidgetItem* first = m_pTree->GetRootItem();
    if (first != nullptr && first->childCount() > 0)
        first->setExpanded(true);
}

void CDlgLeft2::FillTree(const std::string& folder) {
    // Deletes every item, so no item pointer and no selection from before a fill may be used after
    // it.
    m_pTree->clear();
    QTreeWidgetItem* groups[4];
    for (int i = 0; i < 4; ++i) {
        groups[i] = m_pTree->InsertItem(LangQ(kGroupTexts[i]));
        groups[i]->setIcon(0, QIcon(m_imageList.GetImage(0)));
    }
    // The files' times come from the precise clock; std::time may read a coarse one that lags it by
    // a tick, and a file aged a whole number of days would then fall a group short at a second's turn.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    for (const MachinedFileRecord& record : ListMachinedFiles(folder)) {
        // The result is used directly as an index into groups and must therefore lie between 0 and
        // 3. A file stamped a moment ago counts 0 whole days.
        const int group = AgeGroupOfDays(WholeDaysBetween(record.m_tLastWrite, now));
        QTreeWidgetItem* item =
            m_pTree->InsertItem(QString::fromUtf8(record.m_strName.GetString()), groups[group]);
        item->setIcon(0, QIcon(m_imageList.GetImage(1)));
    }
}

void CDlgLeft2::SetCode(const CString& code) {
    m_strCode = code;
    SetDlgItemText(1709, QString::fromUtf8(code.GetString()));
}

// Reads the field, not m_strCode: what the operator typed reaches the member only when OpenByCode
// stores it.
CString CDlgLeft2::GetCode() const {
    return CString(GetDlgItemText(1709).toUtf8().constData());
}

// Resolves the code against the search folder and the root folder, then acts by its kind. The
// field is cleared only after a file was handed to the document; a refused code stays there to be
// corrected.
void CDlgLeft2::OpenByCode() {
    m_strCode = GetCode();
    const JobCode code = ResolveJobCode(m_strCode, m_strSearchFolder.GetString(), m_szRootFolder);
    switch (code.kind) {
        case JobCode::Kind::None:
            return;
        case JobCode::Kind::Path: {
            const CString text = LangTextWith(kTextCodeIsAPath, m_strCode);
            WriteLog(("error - " + std::string(text.GetString())).c_str());
            AfxMessageBox(text, MB_ICONWARNING);
            return;
        }
        case JobCode::Kind::SealPart: {
            // Tested before the document is emptied, so a program without this hook shows its
            // notice and leaves the current drawing as it is.
            if (!Windows().placeSealPart) {
                AfxMessageBox(GetLangText(kTextNoSealParts), MB_ICONINFORMATION);
                return;
            }
            if (m_pDocument == nullptr)
                return;
            m_pDocument->DeleteContents();
            Windows().placeSealPart(*m_pDocument, Card(), code, Card().m_Para.m_dTableOriginX,
                                    Card().m_Para.m_dTableOriginY);
            return;
        }
        case JobCode::Kind::GeneralFile:
            if (m_pDocument == nullptr)
                return;
            m_pDocument->m_bBatchLoad = false;
            m_pDocument->OpenDrawingFile(CString(code.path.c_str()), code.name);
            SetCode("");
            return;
        case JobCode::Kind::File:
            if (m_pDocument == nullptr)
                return;
            // Only this kind closes the camera, and it does so before the drawing is loaded. The
            // hook is optional.
            if (Windows().closeCamera)
                Windows().closeCamera();
            m_pDocument->m_bBatchLoad = false;
            m_pDocument->OpenDrawingFile(CString(code.path.c_str()), CString(code.path.c_str()));
            SetCode("");
            return;
    }
}

void CDlgLeft2::OnScan() {
    const FileTreeWindows& windows = Windows();
    if (!windows.startScan) {
        AfxMessageBox(GetLangText(kTextNoCamera), MB_ICONINFORMATION);
        return;
    }
    // Without an isScanning hook the panel cannot tell that a scan is going, and each press starts
    // one. A press during a known scan leaves the code field untouched.
    if (windows.isScanning && windows.isScanning())
        return;
    SetCode("");
    windows.startScan();
}

void CDlgLeft2::OnChooseSearchFolder() {
    const QString folder = ChooseFolder(this, LangQ(2876), QString::fromUtf8(m_strSearchFolder.GetString()));
    // An empty result means that no folder was chosen, and the old one stays.
    if (folder.isEmpty())
        return;
    const CString path(folder.toUtf8().constData());
    // Parameter, member and field are set together: OpenByCode searches in the member, and the
    // constructor of the next panel reads the parameter.
    Card().m_Para.m_strOpenFilePath = path;
    m_strSearchFolder = path;
    SetDlgItemText(1711, folder);
}

void CDlgLeft2::OnBarcodeSettings() {
    if (!Windows().runBarcodeSettings) {
        AfxMessageBox(GetLangText(kTextNoBarcodeSettings), MB_ICONINFORMATION);
        return;
    }
    Windows().runBarcodeSettings(this);
}

void CDlgLeft2::ShowContextMenu(const QPoint& globalPoint) {
    if (m_pTree->GetSelectedItem() == nullptr && m_pTree->GetSelectedCount() == 0)
        return;
    // An item that cannot act on the selection (a group, a file of another kind) is greyed: open
    // and import take the selected file, delete any selected file of its kinds.
    CString name, path;
    bool deletable = false;
    // Stops at the first file that qualifies. In a mixed selection Delete is therefore enabled,
    // and OnDeleteItems later skips the items that do not fit.
    for (QTreeWidgetItem* item = m_pTree->GetFirstSelectedItem(); item != nullptr && !deletable;
         item = m_pTree->GetNextSelectedItem(item))
        deletable = item->parent() != nullptr &&
                    HasExtension(CString(item->text(0).toUtf8().constData()), kMenuDeleteExtensions);
    for (QAction* action : m_pMenu->actions()) {
        switch (action->data().toInt()) {
            case kCommandOpen:
                action->setEnabled(SelectedFile(kOpenExtensions, name, path));
                break;
            case kCommandImport:
                action->setEnabled(SelectedFile(kImportExtensions, name, path));
                break;
            case kCommandDelete:
                action->setEnabled(deletable);
                break;
            default:
                break;
        }
    }
    // popup returns at once; the chosen command arrives later through the menu's triggered signal
    // and reads the selection again.
    m_pMenu->popup(globalPoint);
}

// Succeeds only for a file item of the given kinds with a plain name. The caller may use path only
// after true, since name can already be filled when the result is false.
bool CDlgLeft2::SelectedFile(const std::vector<const char*>& extensions, CString& name, CString& path) const {
    QTreeWidgetItem* item = m_pTree->GetSelectedItem();
    if (item == nullptr || item->parent() == nullptr)
        return false;
    name = CString(item->text(0).toUtf8().constData());
    if (!HasExtension(name, extensions))
        return false;
    // The name is joined to the root folder below, so one that is not a plain item name is logged
    // and refused before a path is made from it.
    if (!IsPlainItemName(name)) {
        WriteLog(("error - " + std::string(LangTextWith(kTextRefusedName, name).GetString())).c_str());
        return false;
    }
    path = CString((m_szRootFolder + "/" + name.GetString()).c_str());
    return true;
}

void CDlgLeft2::OnOpenItem() {
    CString name, path;
    if (!SelectedFile(kOpenExtensions, name, path))
        return;
    // The new time moves the file to the group for zero days at the next fill.
    SetWriteTimeNow(path.GetString());
    // The selection moves to the first file of the first group. Name and path were copied before,
    // so this does not change which file is opened.
    if (QTreeWidgetItem* first = m_pTree->GetRootItem(); first != nullptr && first->childCount() > 0)
        m_pTree->SelectItem(first->child(0));
    // While this flag is set no drawing is opened, and the document keeps its content.
    if (g_bDwgExtracting) {
        // The box of the platform layer has no caption of its own: the error icon stands for "error".
        AfxMessageBox(GetLangText(kTextBusy), MB_ICONERROR);
        return;
    }
    if (m_pDocument == nullptr)
        return;
    m_pDocument->m_bBatchLoad = false;
    m_pDocument->OpenDrawingFile(path, name);
}

void CDlgLeft2::OnImportItem() {
    CString name, path;
    if (!SelectedFile(kImportExtensions, name, path))
        return;
    SetWriteTimeNow(path.GetString());
    if (QTreeWidgetItem* first = m_pTree->GetRootItem(); first != nullptr && first->childCount() > 0)
        m_pTree->SelectItem(first->child(0));
    if (m_pDocument == nullptr)
        return;
    m_pDocument->m_bBatchLoad = false;
    m_pDocument->ImportDrawingFile(path, name);
    // Rebuilds the tree at once, so the file just stamped appears in its new group.
    RefreshTree();
}

void CDlgLeft2::OnDeleteItems(bool byKey) {
    const std::vector<const char*>& extensions = byKey ? kKeyDeleteExtensions : kMenuDeleteExtensions;
    // The selection is collected first, because deleting an item while walking would leave
    // GetNextSelectedItem starting from a freed one.
    std::vector<QTreeWidgetItem*> selected;
    for (QTreeWidgetItem* item = m_pTree->GetFirstSelectedItem(); item != nullptr;
         item = m_pTree->GetNextSelectedItem(item))
        selected.push_back(item);
    for (QTreeWidgetItem* item : selected) {
        const CString name(item->text(0).toUtf8().constData());
        // Groups have no parent and are passed over, so selecting a heading never deletes the
        // files under it.
        if (item->parent() == nullptr || !HasExtension(name, extensions))
            continue;
        if (!IsPlainItemName(name)) {
            WriteLog(("error - " + std::string(LangTextWith(kTextRefusedName, name).GetString())).c_str());
            continue;
        }
        // Deleting the item also takes it out of the tree. The name is a copy and stays valid for
        // the removal below. The watch's rebuild comes through the event loop, after this loop, so
        // the pointers still in the list hold.
        delete item;
        std::error_code error;
        fs::remove(m_szRootFolder + "/" + name.GetString(), error);
    }
}

// Sees the keys of the child controls before they do. Enter opens the code from whichever child
// has the focus and is consumed here.
bool CDlgLeft2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenByCode();
            return true;
        }
        // Delete acts only when the tree itself gets the key, so in the code field it still erases
        // text. The event is then passed on, not consumed.
        if (key == Qt::Key_Delete && watched == m_pTree)
            OnDeleteItems(true);
    }
    return CLeftPanel::eventFilter(watched, event);
}
