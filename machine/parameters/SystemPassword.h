#pragma once
// The system password guards the system parameter dialog. The machine parameter file keeps
// only libsodium's password hash of it (Argon2id with the interactive limits, in its
// "$argon2id$..." text form, salt included). A file written before hashing holds the password
// itself; that form still matches until the next save replaces it.
#include "platform/mfc/Mfc.h"

// The stored form of password, with a fresh random salt.
CString HashSystemPassword(const CString& password);

// Whether stored is in the hashed form (and not a password kept as plain text).
bool IsHashedSystemPassword(const CString& stored);

// Whether typed is the password that stored holds, in either form.
bool SystemPasswordMatches(const CString& stored, const CString& typed);
