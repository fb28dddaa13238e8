#pragma once
// The tree of the mill-tool information library that the tool library and the tool picker show:
// one item per tool type, under it one item per tool of that type with a mark of where it sits
// (the spindle or a magazine station).
#include "machine/parameters/MillToolInfo.h"
#include "machine/parameters/MillToolLibParameters.h"
#include "platform/mfc/String.h"

class CTreeCtrlEx;
class QTreeWidgetItem;

// How a tool item tells where the tool sits: "{0}" mounted in both; the first station j holding it
// as "{j}" in the tool library and "(j)" in the picker.
enum class PlaceMarks { Library, Picker };

// The number of parent steps up to a top-level item (0 type item, 1 tool item), -1 for none.
int GetItemLevel(QTreeWidgetItem* item);
// The number of siblings before the item, -1 for none.
int GetItemPosition(QTreeWidgetItem* item);
// For a tool item the position of its parent, otherwise the item's own position: the tool type.
int GetItemType(QTreeWidgetItem* item);

// 0 when the tool is the mounted one, j (1 to 9) for the first station that holds it, -1 when
// neither; type and name compared exactly.
int FindToolPlace(const MillToolLibParameters& magazine, int type, const CString& name);

// Adds the tool items of one type under typeItem: "[<type text>]<name><mark>", image 1.
void AddToolItems(CTreeCtrlEx& tree, QTreeWidgetItem* typeItem, int type, const CString& typeText,
                  const CMillToolInfoList& tools, const MillToolLibParameters& magazine, PlaceMarks marks);
// Expands the item and every item below it.
void ExpandAll(QTreeWidgetItem* item);
// Empties the tree and fills it with the four types and their tools, all expanded.
void BuildMillToolTree(CTreeCtrlEx& tree, const CMillToolInfoList lists[kMillToolTypeCount],
                       const MillToolLibParameters& magazine, PlaceMarks marks);
// The tree's images (0 a type, 1 a tool; white is transparent) at 16 by 16, and its white
// background.
void SetMillToolTreeImages(CTreeCtrlEx& tree);
