#include "machine/parameters/SystemPassword.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

using StoredBuffer = std::array<char, crypto_pwhash_STRBYTES>;

void EnsureSodium() {
    // Safe to call from several threads and more than once.
    if (sodium_init() < 0)
        throw std::runtime_error("the password library could not start");
}

// The stored text in the zero-padded buffer that libsodium reads; false when it cannot fit.
bool ToBuffer(const CString& stored, StoredBuffer& buffer) {
    const std::string_view text(stored.str());
    if (text.size() >= buffer.size())
        return false;
    buffer.fill('\0');
    std::memcpy(buffer.data(), text.data(), text.size());
    return true;
}

// The number after "key=" in the parameter part of the hash, or 0.
unsigned long long Parameter(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return 0;
    unsigned long long value = 0;
    for (std::size_t i = at + key.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > 1'000'000'000ULL)
            return ~0ULL;
        value = value * 10 + static_cast<unsigned long long>(text[i] - '0');
    }
    return value;
}

// A hash asking for more work than the moderate limits is not taken as one: a damaged file
// must not make the password prompt allocate gigabytes or stall.
bool WithinLimits(std::string_view text) {
    const unsigned long long memoryKiB = Parameter(text, "$m=");
    const unsigned long long passes = Parameter(text, ",t=");
    return memoryKiB <= crypto_pwhash_MEMLIMIT_MODERATE / 1024 && passes <= crypto_pwhash_OPSLIMIT_MODERATE;
}

}  // namespace

CString HashSystemPassword(const CString& password) {
    EnsureSodium();
    const std::string_view text(password.str());
    StoredBuffer stored{};
    if (crypto_pwhash_str(stored.data(), text.data(), text.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        AfxThrowMemoryException();
    return CString(stored.data());
}

bool IsHashedSystemPassword(const CString& stored) {
    const std::string_view text(stored.str());
    if (text.substr(0, std::strlen(crypto_pwhash_STRPREFIX)) != crypto_pwhash_STRPREFIX ||
        !WithinLimits(text))
        return false;
    StoredBuffer buffer;
    if (!ToBuffer(stored, buffer))
        return false;
    EnsureSodium();
    // -1 for a text that is not a well-formed hash; 0 or 1 (other limits) for one.
    return crypto_pwhash_str_needs_rehash(buffer.data(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) >= 0;
}

bool SystemPasswordMatches(const CString& stored, const CString& typed) {
    const std::string_view typedText(typed.str());
    if (!IsHashedSystemPassword(stored)) {
        // The plain form of an older file, compared in constant time for its length.
        const std::string_view storedText(stored.str());
        return storedText.size() == typedText.size() &&
               sodium_memcmp(storedText.data(), typedText.data(), storedText.size()) == 0;
    }
    StoredBuffer buffer;
    ToBuffer(stored, buffer);
    return crypto_pwhash_str_verify(buffer.data(), typedText.data(), typedText.size()) == 0;
}
