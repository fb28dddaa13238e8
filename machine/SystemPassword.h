#pragma once
// The system password guards the system parameter dialog. The machine parameter
// file keeps only a salted hash of it (PBKDF2 with HMAC-SHA-256):
// "$pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>". A file written before
// hashing holds the password itself; that form still matches until the next save
// replaces it.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/mfc/Mfc.h"

// The stored form of password, with a fresh random salt.
CString HashSystemPassword(const CString& password);

// Whether stored is in the hashed form (and not a password kept as plain text).
bool IsHashedSystemPassword(const CString& stored);

// Whether typed is the password that stored holds, in either form.
bool SystemPasswordMatches(const CString& stored, const CString& typed);

namespace ruviri::password_detail {
// PBKDF2 with HMAC-SHA-256 (RFC 8018); exposed for tests against published vectors.
std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                             std::size_t length);
std::string Sha256(std::string_view data);
// Bytes as lower-case hexadecimal digits.
std::string ToHex(std::string_view bytes);
}  // namespace ruviri::password_detail
