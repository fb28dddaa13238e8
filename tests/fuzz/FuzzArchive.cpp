// The archive primitives that every archived record is read with: counts, strings, text lines,
// scalars, classes, objects and the arrays of objects, strings and values, in the order the bytes
// pick. Every object handed out is freed once, however often the archive refers to it.
#include <functional>
#include <set>

#include "platform/mfc/Mfc.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Collects an object and, through the arrays of objects, everything it holds (cycles included).
void Collect(CObject* object, std::set<CObject*>& owned) {
    if (object == nullptr || !owned.insert(object).second)
        return;
    if (auto* array = dynamic_cast<CObArray*>(object)) {
        for (INT_PTR i = 0; i < array->GetSize(); ++i)
            Collect(array->GetAt(i), owned);
    }
}

}  // namespace

RUVIRI_FUZZ_TARGET(archive) {
    CMemFile file(data, static_cast<UINT>(size));
    CArchive ar(&file, CArchive::load);
    std::set<CObject*> owned;
    CObArray objects;  // outside the try: what a half-read array got is freed too
    try {
        for (int step = 0; step < 64; ++step) {
            BYTE choice;
            ar >> choice;
            switch (choice % 10) {
                case 0:
                    (void)ar.ReadCount();
                    break;
                case 1: {
                    CString text;
                    ar >> text;
                    break;
                }
                case 2: {
                    CString line;
                    if (!ar.ReadString(line))
                        step = 64;
                    break;
                }
                case 3: {
                    CObject* object = nullptr;
                    ar >> object;
                    Collect(object, owned);
                    break;
                }
                case 4:
                    objects.RemoveAll();
                    objects.Serialize(ar);
                    for (INT_PTR i = 0; i < objects.GetSize(); ++i)
                        Collect(objects[i], owned);
                    objects.RemoveAll();
                    break;
                case 5: {
                    CStringArray strings;
                    strings.Serialize(ar);
                    break;
                }
                case 6: {
                    CArray<double, double> values;
                    values.Serialize(ar);
                    break;
                }
                case 7: {
                    UINT schema = 0;
                    DWORD tag = 0;
                    (void)ar.ReadClass(nullptr, &schema, &tag);
                    break;
                }
                case 8: {
                    int i;
                    double d;
                    WORD w;
                    LONGLONG l;
                    float f;
                    bool b;
                    ar >> i >> d >> w >> l >> f >> b;
                    break;
                }
                default: {
                    CObject* object = ar.ReadObject(RUNTIME_CLASS(CObArray));
                    Collect(object, owned);
                    break;
                }
            }
        }
    } catch (const std::exception&) {
        // A refused archive is the expected answer to most inputs.
    }
    for (INT_PTR i = 0; i < objects.GetSize(); ++i)
        Collect(objects[i], owned);
    for (CObject* object : owned)
        delete object;
    ar.Abort();
}
