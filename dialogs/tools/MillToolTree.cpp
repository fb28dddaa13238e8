/*
 * Builds the tool tree shared by the library and the picker, and maps its rows back to tools.
 * BuildMillToolTree adds a row per type and AddToolItems a row per tool, both in list order. The
 * GetItem functions rely on that: a type is the index of its row, and a tool's position is its
 * index in that type's list. Sorting or filtering the rows would make callers reach the wrong
 * tool.
 */
#include "dialogs/tools/MillToolTree.h"

#include <QBitmap>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include "controls/Resources.h"
#include "controls/TreeCtrlEx.h"

namespace {

constexpr unsigned kTypeBitmap = 324;
constexpr unsigned kToolBitmap = 742;
constexpr int kImageRole = Qt::UserRole + 1;

QString ToQ(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

QIcon MaskedIcon(unsigned bitmap) {
    QPixmap picture = LoadBitmapResource(bitmap);
    if (picture.isNull())
        return QIcon();
    picture = picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The mask is made after scaling and clears only pure white; edge pixels blended by the smooth
    // scaling stay visible.
    picture.setMask(picture.createMaskFromColor(Qt::white));
    return QIcon(picture);
}

void SetImage(QTreeWidgetItem* item, int image) {
    item->setData(0, kImageRole, image);
    // Built on the first call and then shared by all items. A QPixmap needs the running
    // application object, so these can't be globals set up before it. The image argument indexes
    // this array and must be 0 or 1.
    static const QIcon icons[] = {MaskedIcon(kTypeBitmap), MaskedIcon(kToolBitmap)};
    item->setIcon(0, icons[image]);
}

}  // namespace

int GetItemLevel(QTreeWidgetItem* item) {
    if (item == nullptr)
        return -1;
    int level = 0;
    for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent())
        ++level;
    return level;
}

int GetItemPosition(QTreeWidgetItem* item) {
    if (item == nullptr)
        return -1;
    if (QTreeWidgetItem* parent = item->parent())
        return parent->indexOfChild(item);
    QTreeWidget* tree = item->treeWidget();
    return tree != nullptr ? tree->indexOfTopLevelItem(item) : -1;
}

// The third type row and each tool under it give 2; a null item gives -1.
int GetItemType(QTreeWidgetItem* item) {
    if (item != nullptr && item->parent() != nullptr)
        return GetItemPosition(item->parent());
    return GetItemPosition(item);
}

// The mounted tool is tested first, so a tool that is both mounted and listed in a station reports
// 0.
int FindToolPlace(const MillToolLibParameters& magazine, int type, const CString& name) {
    if (magazine.m_CurrentToolIndex == type && magazine.m_CurrentToolName == name)
        return 0;
    for (int station = 0; station < kToolStationCount; ++station)
        if (magazine.m_toolStationToolIndex[station] == type &&
            magazine.m_toolStationToolName[station] == name)
            return station + 1;
    return -1;
}

void AddToolItems(CTreeCtrlEx& tree, QTreeWidgetItem* typeItem, int type, const CString& typeText,
                  const CMillToolInfoList& tools, const MillToolLibParameters& magazine, PlaceMarks marks) {
    for (INT_PTR i = 0; i < tools.GetSize(); ++i) {
        const CMillToolInfo& tool = tools[i];
        CString text;
        text.Format("[%s]%s", typeText.GetString(), tool.m_strName.GetString());
        const int place = FindToolPlace(magazine, type, tool.m_strName);
        CString mark;
        // A tool in station 3 is marked {3} in the library and (3) in the picker; place -1 leaves
        // the mark empty.
        if (place == 0 || (place > 0 && marks == PlaceMarks::Library))
            mark.Format("{%d}", place);
        else if (place > 0)
            mark.Format("(%d)", place);
        QTreeWidgetItem* item = tree.InsertItem(ToQ(text + mark), typeItem);
        SetImage(item, 1);
    }
}

void ExpandAll(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandAll(item->child(i));
}

void BuildMillToolTree(CTreeCtrlEx& tree, const CMillToolInfoList lists[kMillToolTypeCount],
                       const MillToolLibParameters& magazine, PlaceMarks marks) {
    // This deletes the old items, so item pointers taken before a rebuild must not be used after
    // it.
    tree.clear();
    for (int type = 0; type < kMillToolTypeCount; ++type) {
        const CString typeText = MillToolTypeText(type);
        // A type without tools still gets its row; leaving it out would shift the type number of
        // the rows after it.
        QTreeWidgetItem* typeItem = tree.InsertItem(ToQ(typeText));
        SetImage(typeItem, 0);
        AddToolItems(tree, typeItem, type, typeText, lists[type], magazine, marks);
        ExpandAll(typeItem);
    }
}

void SetMillToolTreeImages(CTreeCtrlEx& tree) {
    tree.setIconSize(QSize(16, 16));
    QPalette palette = tree.palette();
    palette.setColor(QPalette::Base, Qt::white);
    tree.setPalette(palette);
}
