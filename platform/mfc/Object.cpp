/*
 * Keeps the run-time class records behind CObject's kind tests and creation by name, and writes
 * diagnostic dumps. Static registrars link the records into one list headed by g_firstClass, which
 * FromName searches; IsDerivedFrom follows the base pointers instead and does not need the list.
 * Registration takes no lock, so it must not run alongside a lookup on another thread. The stream
 * operators turn values into text for CDumpContext::Output, which picks the file or standard
 * error.
 */
#include "platform/mfc/Object.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/mfc/File.h"
#include "platform/mfc/String.h"

namespace {

// Head of the list of registered classes; zero-initialised before any registrar runs.
CRuntimeClass* g_firstClass = nullptr;

}  // namespace

// The null base pointer ends every IsDerivedFrom walk that reaches this root record.
CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};
static ruviri::mfc_detail::ClassRegistrar _init_CObject(&CObject::classCObject);

// A record already in the list is left alone: linking the head a second time would point its
// m_pNextClass at itself, and a search for an unknown name would never end. New records go to the
// front, so of two records with the same name FromName finds the one registered last.
ruviri::mfc_detail::ClassRegistrar::ClassRegistrar(CRuntimeClass* runtimeClass) {
    for (CRuntimeClass* known = g_firstClass; known; known = known->m_pNextClass) {
        if (known == runtimeClass)
            return;
    }
    runtimeClass->m_pNextClass = g_firstClass;
    g_firstClass = runtimeClass;
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// The walk starts at this class itself, so a class counts as derived from itself. Records are
// compared by address, not by name.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* baseClass) const {
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass) {
        if (cls == baseClass)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* className) {
    if (!className)
        return nullptr;
    for (CRuntimeClass* cls = g_firstClass; cls; cls = cls->m_pNextClass) {
        if (std::strcmp(cls->m_lpszClassName, className) == 0)
            return cls;
    }
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* className) {
    const CRuntimeClass* cls = FromName(className);
    return cls ? cls->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

void CObject::Serialize(CArchive& /*ar*/) {}

void CObject::AssertValid() const {}

// GetRuntimeClass is virtual, so an override that only calls this one still prints the name of the
// object's own class.
void CObject::Dump(CDumpContext& dc) const {
    dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << static_cast<const void*>(this) << "\n";
}

BOOL CObject::IsSerializable() const {
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

void AfxAssertValidObject(const CObject* object, const char* file, int line) {
    if (!object)
        AfxAssertFailedLine(file, line, "object != nullptr");
    object->AssertValid();
}

CDumpContext afxDump;

void CDumpContext::Output(const char* text) {
    if (!text)
        return;
    if (m_pFile) {
        // The length leaves out the terminating zero, so the file receives only the text.
        m_pFile->Write(text, static_cast<UINT>(std::strlen(text)));
    } else {
        std::fputs(text, stderr);
    }
}

void CDumpContext::Flush() {
    if (m_pFile) {
        m_pFile->Flush();
    } else {
        std::fflush(stderr);
    }
}

namespace {
template <typename... Args>
CString Printed(const char* format, Args... args) {
    CString text;
    text.Format(format, args...);
    return text;
}
}  // namespace

CDumpContext& CDumpContext::operator<<(const char* text) {
    Output(text ? text : "(null)");
    return *this;
}
CDumpContext& CDumpContext::operator<<(const CString& text) {
    Output(text.GetString());
    return *this;
}
CDumpContext& CDumpContext::operator<<(const void* pointer) {
    Output(Printed("$%p", pointer));
    return *this;
}
// The call to Dump is virtual and can come back to these operators for members, so a dump may
// nest.
CDumpContext& CDumpContext::operator<<(const CObject* object) {
    if (object) {
        object->Dump(*this);
    } else {
        Output("null object");
    }
    return *this;
}
CDumpContext& CDumpContext::operator<<(const CObject& object) {
    object.Dump(*this);
    return *this;
}
CDumpContext& CDumpContext::operator<<(char ch) {
    const char text[2] = {ch, '\0'};
    Output(text);
    return *this;
}
// Without this overload's cast to UINT a byte could be printed as a character; 65 comes out as
// "65", not "A".
CDumpContext& CDumpContext::operator<<(BYTE value) {
    return *this << static_cast<UINT>(value);
}
CDumpContext& CDumpContext::operator<<(WORD value) {
    return *this << static_cast<UINT>(value);
}
CDumpContext& CDumpContext::operator<<(int value) {
    Output(Printed("%d", value));
    return *this;
}
CDumpContext& CDumpContext::operator<<(UINT value) {
    Output(Printed("%u", value));
    return *this;
}
CDumpContext& CDumpContext::operator<<(long value) {
    Output(Printed("%ld", value));
    return *this;
}
CDumpContext& CDumpContext::operator<<(unsigned long value) {
    Output(Printed("%lu", value));
    return *this;
}
CDumpContext& CDumpContext::operator<<(LONGLONG value) {
    Output(Printed("%lld", value));
    return *this;
}
CDumpContext& CDumpContext::operator<<(ULONGLONG value) {
    Output(Printed("%llu", value));
    return *this;
}
CDumpContext& CDumpContext::operator<<(float value) {
    return *this << static_cast<double>(value);
}
CDumpContext& CDumpContext::operator<<(double value) {
    Output(Printed("%g", value));
    return *this;
}
