/*
 * Stores and loads arrays of object pointers and strings as an element count followed by the
 * elements. Storing an object array and both directions of a string array share one template,
 * while loading an object array goes through LoadElements so that a failure can be undone. That
 * undo relies on the archive's load entries, counted before the first element is read, to tell new
 * objects from back-references.
 */
#include "platform/mfc/Array.h"

#include <unordered_set>
#include <vector>

IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

namespace {

// Count, then each element with the archive's own operators.
template <typename Element, typename Array>
void SerializeElements(CArchive& ar, Array& array) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(array.GetSize()));
        for (INT_PTR i = 0; i < array.GetSize(); ++i)
            ar << array.GetAt(i);
    } else {
        // The count is read before the array is cleared, so a failure here leaves the old elements
        // in place.
        const DWORD_PTR count = ar.ReadCount();
        array.RemoveAll();
        for (DWORD_PTR i = 0; i < count; ++i) {
            Element element{};
            ar >> element;
            array.Add(element);
        }
    }
}

}  // namespace

void CObArray::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        SerializeElements<CObject*>(ar, *this);
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    LoadElements(ar, count, [&ar] {
        CObject* element = nullptr;
        ar >> element;
        return element;
    });
}

void CObArray::FreeElementsLoadedSince(CArchive& ar, std::size_t mark) {
    std::unordered_set<CObject*> created;
    // With mark 5 and 8 entries loaded, entries 5 to 7 are examined; class entries give null and
    // are skipped.
    for (std::size_t i = mark; i < ar.GetLoadedCount(); ++i) {
        if (CObject* object = ar.GetLoadedObject(i))
            created.insert(object);
    }
    // An array holds its elements without owning them, so an array among the elements that were
    // created has its own created elements freed with it.
    std::unordered_set<CObject*> freed;
    std::vector<CObject*> pending;
    for (INT_PTR i = 0; i < GetSize(); ++i)
        pending.push_back(GetAt(i));
    while (!pending.empty()) {
        CObject* element = pending.back();
        pending.pop_back();
        // Pointers are compared by address before being dereferenced, because a duplicate may
        // already be deleted. An object held twice is freed once.
        if (!element || !created.count(element) || !freed.insert(element).second)
            continue;
        if (auto* inner = dynamic_cast<CObArray*>(element)) {
            for (INT_PTR i = 0; i < inner->GetSize(); ++i)
                pending.push_back(inner->GetAt(i));
            inner->RemoveAll();
        }
        delete element;
    }
    RemoveAll();
}

void CStringArray::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    SerializeElements<CString>(ar, *this);
}
