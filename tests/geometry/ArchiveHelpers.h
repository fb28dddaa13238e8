#pragma once
// Stores objects into an in-memory archive and reads them back, for round-trip tests.
#include <memory>
#include <vector>

#include "platform/mfc/Mfc.h"

namespace geometry_test {

inline std::vector<BYTE> StoreObject(const CObject* object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << object;
    ar.Close();
    return file.GetBytes();
}

// Reads the first object of the bytes; the caller owns it.
template <class T>
std::unique_ptr<T> LoadObject(const std::vector<BYTE>& bytes) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CObject* object = nullptr;
    ar >> object;
    ar.Close();
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr) {
        delete object;
    }
    return std::unique_ptr<T>(typed);
}

// The stored schema of the first object (the WORD after the new-class tag) set to another value.
inline std::vector<BYTE> WithFirstSchema(std::vector<BYTE> bytes, WORD schema) {
    bytes.at(2) = static_cast<BYTE>(schema & 0xFF);
    bytes.at(3) = static_cast<BYTE>(schema >> 8);
    return bytes;
}

// The cause of the archive exception that loading the bytes raises; -1 when none is raised.
template <class T>
int LoadFailureCause(const std::vector<BYTE>& bytes) {
    try {
        LoadObject<T>(bytes);
    } catch (const CArchiveException& error) {
        return error.m_cause;
    }
    return -1;
}

}  // namespace geometry_test
