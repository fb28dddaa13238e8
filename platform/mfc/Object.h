#pragma once
// CObject with MFC's run-time class records: kind tests along the base class named
// in the IMPLEMENT_ macro, creation by class name, and the serial macros.
#include "platform/mfc/Types.h"

class CObject;
class CArchive;
class CDumpContext;
class CFile;
class CString;

// Set on a class's schema when it accepts every stored version; its Serialize reads
// the stored version with CArchive::GetObjectSchema.
#define VERSIONABLE_SCHEMA (0x80000000)

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass;  // the list of registered classes

    // A new object of this class, or null when the class cannot be created by name.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* baseClass) const;

    // The registered class of that name, or null.
    static CRuntimeClass* FromName(const char* className);
    // A new object of the registered class of that name, or null.
    static CObject* CreateObject(const char* className);

    // Writes the class reference of a new-class tag: WORD schema, WORD name length, name.
    void Store(CArchive& ar) const;
    // Reads what Store wrote; the registered class or null, the stored schema in *schema.
    static CRuntimeClass* Load(CArchive& ar, UINT* schema);
};

namespace ruviri::mfc_detail {
// Adds a class to the list searched by CRuntimeClass::FromName.
struct ClassRegistrar {
    explicit ClassRegistrar(CRuntimeClass* runtimeClass);
};
}  // namespace ruviri::mfc_detail

class CObject {
public:
    virtual ~CObject() = default;

    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)         \
public:                                     \
    static CRuntimeClass class##class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name)  \
    friend CArchive& operator>>(CArchive& ar, class_name*& object);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                        \
    CRuntimeClass class_name::class##class_name = {                                                 \
        #class_name, sizeof(class_name), wSchema, pfnNew, RUNTIME_CLASS(base_class_name), nullptr}; \
    static ::ruviri::mfc_detail::ClassRegistrar _init_##class_name(RUNTIME_CLASS(class_name));      \
    CRuntimeClass* class_name::GetRuntimeClass() const {                                            \
        return RUNTIME_CLASS(class_name);                                                           \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* class_name::CreateObject() {                \
        return new class_name;                           \
    }                                                    \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Needs platform/mfc/Archive.h where it is used.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                             \
    CObject* class_name::CreateObject() {                                                  \
        return new class_name;                                                             \
    }                                                                                      \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
    CArchive& operator>>(CArchive& ar, class_name*& object) {                              \
        object = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));       \
        return ar;                                                                         \
    }

// Diagnostic output of CObject::Dump: to a file, or to standard error without one.
class CDumpContext {
public:
    explicit CDumpContext(CFile* file = nullptr) : m_pFile(file) {}

    int GetDepth() const { return m_nDepth; }
    void SetDepth(int depth) { m_nDepth = depth; }
    void Flush();

    CDumpContext& operator<<(const char* text);
    CDumpContext& operator<<(const CString& text);
    CDumpContext& operator<<(const void* pointer);
    CDumpContext& operator<<(const CObject* object);
    CDumpContext& operator<<(const CObject& object);
    CDumpContext& operator<<(char ch);
    CDumpContext& operator<<(BYTE value);
    CDumpContext& operator<<(WORD value);
    CDumpContext& operator<<(int value);
    CDumpContext& operator<<(UINT value);
    CDumpContext& operator<<(long value);
    CDumpContext& operator<<(unsigned long value);
    CDumpContext& operator<<(LONGLONG value);
    CDumpContext& operator<<(ULONGLONG value);
    CDumpContext& operator<<(float value);
    CDumpContext& operator<<(double value);

private:
    void Output(const char* text);

    CFile* m_pFile;
    int m_nDepth = 0;
};

// The dump context on standard error.
extern CDumpContext afxDump;

// Checks that the object exists and is valid (ASSERT_VALID).
void AfxAssertValidObject(const CObject* object, const char* file, int line);
