#include "platform/mfc/Array.h"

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
    SerializeElements<CObject*>(ar, *this);
}

void CStringArray::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    SerializeElements<CString>(ar, *this);
}
