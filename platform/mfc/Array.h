#pragma once
// MFC's arrays. CArray is a value type (copy, assign, move), so a CArray of
// CArray<double> rows works as a matrix. New elements are value-initialised: numbers and
// pointers start at 0, classes with a defaulted default constructor start zeroed.
// An index outside the array throws CInvalidArgException, as MFC does.
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exception.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
    static_assert(!std::is_same_v<TYPE, bool>,
                  "use BOOL elements: std::vector<bool> has no element references");

public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray(CArray&&) noexcept = default;
    CArray& operator=(const CArray&) = default;
    CArray& operator=(CArray&&) noexcept = default;
    ~CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // Grows with value-initialised elements or shrinks; growBy is a capacity hint.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        if (newSize < 0)
            AfxThrowInvalidArgException();
        if (growBy > 0 && static_cast<std::size_t>(newSize) > m_data.capacity())
            m_data.reserve(static_cast<std::size_t>(newSize + growBy));
        m_data.resize(static_cast<std::size_t>(newSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    // Room for count elements in all, so that adding up to that many moves none.
    void Reserve(INT_PTR count) {
        if (count > 0)
            m_data.reserve(static_cast<std::size_t>(count));
    }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR index) const { return m_data[Checked(index)]; }
    TYPE& GetAt(INT_PTR index) { return m_data[Checked(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE element) { m_data[Checked(index)] = element; }
    const TYPE& ElementAt(INT_PTR index) const { return m_data[Checked(index)]; }
    TYPE& ElementAt(INT_PTR index) { return m_data[Checked(index)]; }
    const TYPE& operator[](INT_PTR index) const { return m_data[Checked(index)]; }
    TYPE& operator[](INT_PTR index) { return m_data[Checked(index)]; }

    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    // Sets the element, growing the array first when the index is past its end.
    void SetAtGrow(INT_PTR index, ARG_TYPE element) {
        if (index < 0)
            AfxThrowInvalidArgException();
        if (index >= GetSize()) {
            TYPE copy(element);
            SetSize(index + 1);
            m_data[static_cast<std::size_t>(index)] = std::move(copy);
        } else {
            m_data[static_cast<std::size_t>(index)] = element;
        }
    }
    // Appends; returns the new element's index.
    INT_PTR Add(ARG_TYPE element) {
        m_data.push_back(element);
        return GetSize() - 1;
    }
    // Appends the other array; returns the index of its first element here.
    INT_PTR Append(const CArray& other) {
        const INT_PTR first = GetSize();
        if (&other == this) {
            const std::vector<TYPE> copy(m_data);
            m_data.insert(m_data.end(), copy.begin(), copy.end());
        } else {
            m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        }
        return first;
    }
    void Copy(const CArray& other) {
        if (&other != this)
            m_data = other.m_data;
    }

    // Inserts count copies at index; an index past the end first grows the array to it.
    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1) {
        if (index < 0 || count < 0)
            AfxThrowInvalidArgException();
        if (count == 0)
            return;
        TYPE copy(element);
        if (index > GetSize())
            SetSize(index);
        m_data.insert(m_data.begin() + index, static_cast<std::size_t>(count), copy);
    }
    void InsertAt(INT_PTR startIndex, const CArray* other) {
        if (!other)
            AfxThrowInvalidArgException();
        InsertArrayAt(startIndex, *other);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (index < 0 || count < 0 || index + count > GetSize())
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }

    // Count, then the elements' bytes as they lie in memory (MFC's default for value elements).
    void Serialize(CArchive& ar) {
        static_assert(std::is_trivially_copyable_v<TYPE>, "serialise elements of this type one by one");
        if (ar.IsStoring()) {
            ar.WriteCount(m_data.size());
            if (!m_data.empty())
                ar.Write(m_data.data(), static_cast<UINT>(m_data.size() * sizeof(TYPE)));
        } else {
            const DWORD_PTR count = ar.ReadCount();
            std::vector<TYPE> loaded;
            for (DWORD_PTR i = 0; i < count; ++i) {
                TYPE element;
                if (ar.Read(&element, sizeof(TYPE)) != sizeof(TYPE))
                    AfxThrowArchiveException(CArchiveException::endOfFile, ar.ArchiveName());
                loaded.push_back(element);
            }
            m_data.swap(loaded);
        }
    }

protected:
    void SwapElements(CArray& other) noexcept { m_data.swap(other.m_data); }
    void InsertArrayAt(INT_PTR startIndex, const CArray& other) {
        if (startIndex < 0)
            AfxThrowInvalidArgException();
        if (other.IsEmpty())
            return;
        const std::vector<TYPE> copy(other.m_data);
        if (startIndex > GetSize())
            SetSize(startIndex);
        m_data.insert(m_data.begin() + startIndex, copy.begin(), copy.end());
    }

private:
    std::size_t Checked(INT_PTR index) const {
        if (index < 0 || index >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<std::size_t>(index);
    }

    std::vector<TYPE> m_data;
};

// An array of object pointers. It does not own the objects: owners delete them.
class CObArray : public CObject, public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    CObArray() = default;
    ~CObArray() override = default;
    // Copying pointers would leave two owners; owners write their own copy.
    CObArray(const CObArray&) = delete;
    CObArray& operator=(const CObArray&) = delete;

    using CArray<CObject*, CObject*>::InsertAt;
    void InsertAt(INT_PTR startIndex, CObArray* other) {
        if (!other)
            AfxThrowInvalidArgException();
        InsertArrayAt(startIndex, *other);
    }

    // Count, then each object through CArchive::WriteObject / ReadObject. A load that fails
    // part-way frees the elements it had created (not those that refer back to objects read
    // before it), leaves the array empty and passes the exception on: whoever owns the array's
    // elements finds none to free, and nothing read is lost track of.
    void Serialize(CArchive& ar) override;

protected:
    // The load of the elements, with the clean-up above; readElement reads one element.
    template <class ReadElement>
    void LoadElements(CArchive& ar, DWORD_PTR count, ReadElement readElement);
    void FreeElementsLoadedSince(CArchive& ar, std::size_t mark);
};

template <class ReadElement>
void CObArray::LoadElements(CArchive& ar, DWORD_PTR count, ReadElement readElement) {
    RemoveAll();
    const std::size_t mark = ar.GetLoadedCount();
    try {
        for (DWORD_PTR i = 0; i < count; ++i)
            Add(readElement());
    } catch (...) {
        FreeElementsLoadedSince(ar, mark);
        throw;
    }
}

// An array of untyped pointers; it does not own what they point to.
class CPtrArray : public CObject, public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray() = default;
    ~CPtrArray() override = default;
    CPtrArray(const CPtrArray&) = delete;
    CPtrArray& operator=(const CPtrArray&) = delete;

    using CArray<void*, void*>::InsertAt;
    void InsertAt(INT_PTR startIndex, CPtrArray* other) {
        if (!other)
            AfxThrowInvalidArgException();
        InsertArrayAt(startIndex, *other);
    }
};

class CStringArray : public CObject, public CArray<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray() = default;
    CStringArray(const CStringArray&) = default;
    CStringArray& operator=(const CStringArray&) = default;
    ~CStringArray() override = default;

    // Count, then each string.
    void Serialize(CArchive& ar) override;
};

class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};

// A pointer array over CObArray or CPtrArray that hands out TYPE pointers.
// Elements are stored as base pointers; TYPE must be a pointer to a class whose
// CObject base is its first (single inheritance), as with MFC.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
    static_assert(std::is_pointer_v<TYPE>, "CTypedPtrArray holds pointers");

public:
    // As the base, but loading refuses (CArchiveException::badClass) an element that is not a
    // TYPE, which the typed accessors would otherwise hand out as one. The test is the C++
    // type's: IsKindOf follows the base a class records, and the entities record CObject.
    void Serialize(CArchive& ar) override {
        if constexpr (std::is_same_v<BASE_CLASS, CObArray>) {
            if (ar.IsLoading()) {
                CObject::Serialize(ar);
                const DWORD_PTR count = ar.ReadCount();
                this->LoadElements(ar, count, [&ar] {
                    return ar.ReadObject(nullptr, [](const CObject* object) {
                        return dynamic_cast<const std::remove_pointer_t<TYPE>*>(object) != nullptr;
                    });
                });
                return;
            }
            BASE_CLASS::Serialize(ar);
        } else {
            // An untyped pointer array has nothing to archive.
            CObject::Serialize(ar);
        }
    }
    TYPE GetAt(INT_PTR index) const { return (TYPE)BASE_CLASS::GetAt(index); }
    TYPE& ElementAt(INT_PTR index) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(index)); }
    void SetAt(INT_PTR index, TYPE element) { BASE_CLASS::SetAt(index, element); }
    void SetAtGrow(INT_PTR index, TYPE element) { BASE_CLASS::SetAtGrow(index, element); }
    INT_PTR Add(TYPE element) { return BASE_CLASS::Add(element); }
    INT_PTR Append(const CTypedPtrArray& other) { return BASE_CLASS::Append(other); }
    // Exchanges the two arrays' elements (and their room) without copying them.
    void Swap(CTypedPtrArray& other) noexcept { this->SwapElements(other); }
    void Copy(const CTypedPtrArray& other) { BASE_CLASS::Copy(other); }
    void InsertAt(INT_PTR index, TYPE element, INT_PTR count = 1) {
        BASE_CLASS::InsertAt(index, element, count);
    }
    void InsertAt(INT_PTR startIndex, CTypedPtrArray* other) {
        if (!other)
            AfxThrowInvalidArgException();
        this->InsertArrayAt(startIndex, *other);
    }
    TYPE operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
};
